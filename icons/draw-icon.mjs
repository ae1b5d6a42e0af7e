// Draws the application icon: a white prompt sign on a black rounded square.
// Writes icons/termwick.png, the same bytes as ui/public/termwick.ico, and the
// matching vector logo ui/public/termwick.svg. Run: node icons/draw-icon.mjs
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

const SIZE = 256;
const CORNER_RADIUS = 48;
const STROKE_WIDTH = 28;
// The ">" as two strokes meeting at a point, and the underline to its right.
const CHEVRON = [
  [64, 72],
  [128, 128],
  [64, 184],
];
const UNDERLINE = [
  [140, 184],
  [196, 184],
];
const SAMPLES = 4; // per axis, for anti-aliased edges

function insideRoundedSquare(x, y) {
  const cx = Math.min(Math.max(x, CORNER_RADIUS), SIZE - CORNER_RADIUS);
  const cy = Math.min(Math.max(y, CORNER_RADIUS), SIZE - CORNER_RADIUS);
  return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER_RADIUS ** 2;
}

function distanceToSegment(x, y, [ax, ay], [bx, by]) {
  const dx = bx - ax;
  const dy = by - ay;
  const along = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - (ax + along * dx), y - (ay + along * dy));
}

// Round caps and joins: a point is on a stroke when it is near any of its segments.
function onStroke(x, y, points) {
  for (let i = 1; i < points.length; i++) {
    if (distanceToSegment(x, y, points[i - 1], points[i]) <= STROKE_WIDTH / 2) {
      return true;
    }
  }
  return false;
}

function drawPixels() {
  const rgba = Buffer.alloc(SIZE * SIZE * 4);
  for (let py = 0; py < SIZE; py++) {
    for (let px = 0; px < SIZE; px++) {
      let covered = 0;
      let white = 0;
      for (let sy = 0; sy < SAMPLES; sy++) {
        for (let sx = 0; sx < SAMPLES; sx++) {
          const x = px + (sx + 0.5) / SAMPLES;
          const y = py + (sy + 0.5) / SAMPLES;
          if (!insideRoundedSquare(x, y)) continue;
          covered++;
          if (onStroke(x, y, CHEVRON) || onStroke(x, y, UNDERLINE)) white++;
        }
      }
      const offset = (py * SIZE + px) * 4;
      const level = covered === 0 ? 0 : Math.round((255 * white) / covered);
      rgba[offset] = rgba[offset + 1] = rgba[offset + 2] = level;
      rgba[offset + 3] = Math.round((255 * covered) / (SAMPLES * SAMPLES));
    }
  }
  return rgba;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const typeAndData = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typeAndData));
  return Buffer.concat([length, typeAndData, crc]);
}

function encodePng(rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(SIZE, 0);
  header.writeUInt32BE(SIZE, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  // Each scanline starts with filter type 0 (none).
  const rowLength = SIZE * 4;
  const scanlines = Buffer.alloc(SIZE * (rowLength + 1));
  for (let y = 0; y < SIZE; y++) {
    rgba.copy(scanlines, y * (rowLength + 1) + 1, y * rowLength, (y + 1) * rowLength);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(scanlines, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

function drawSvg() {
  const path = (points) => "M" + points.map(([x, y]) => `${x} ${y}`).join("L");
  return [
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${SIZE} ${SIZE}">`,
    `<rect width="${SIZE}" height="${SIZE}" rx="${CORNER_RADIUS}" fill="#000"/>`,
    `<path d="${path(CHEVRON)}${path(UNDERLINE)}" fill="none" stroke="#fff" stroke-width="${STROKE_WIDTH}" stroke-linecap="round" stroke-linejoin="round"/>`,
    "</svg>",
    "",
  ].join("\n");
}

const png = encodePng(drawPixels());
const at = (relative) => new URL(relative, import.meta.url);
writeFileSync(at("./termwick.png"), png);
writeFileSync(at("../ui/public/termwick.ico"), png);
writeFileSync(at("../ui/public/termwick.svg"), drawSvg());
