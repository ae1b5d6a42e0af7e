// How a command's bytes travel between a page and the window shell: as one base64 text, turned
// into and out of bytes in one native step on each side, never as JSON numbers.

/** A command message with one byte argument beside its JSON text. */
export interface BytesMessage {
  json: string;
  bytesKey: string;
  base64: string;
}

/** The shell's answer when the answer is bytes. */
interface BytesReply {
  base64: string;
}

interface Base64Uint8Array {
  toBase64?: (this: Uint8Array) => string;
}
interface Base64Uint8ArrayConstructor {
  fromBase64?: (text: string) => Uint8Array;
}

const CHUNK = 0x8000;

/** The bytes as base64: the web view's own encoder, or a loop where it has none. */
export function bytesToBase64(bytes: Uint8Array): string {
  const native = (bytes as Base64Uint8Array).toBase64;
  if (native) {
    return native.call(bytes);
  }
  let binary = "";
  for (let offset = 0; offset < bytes.length; offset += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(offset, offset + CHUNK));
  }
  return btoa(binary);
}

/** Base64 text as bytes: the web view's own decoder, or a loop where it has none. */
export function bytesFromBase64(text: string): Uint8Array {
  const native = (Uint8Array as Base64Uint8ArrayConstructor).fromBase64;
  if (native) {
    return native(text);
  }
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) {
    bytes[i] = binary.charCodeAt(i);
  }
  return bytes;
}

/** The failure text of a transfer whose bytes do not fit in memory. */
export const OUT_OF_MEMORY_TEXT = "Not enough memory: the file is too large to hold in memory";

function isByte(value: unknown): boolean {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= 255;
}

/**
 * Bytes given as a list of numbers, as a Uint8Array that travels compactly; a list holding anything but
 * integers 0 to 255 stays a plain array, sent as JSON, so the shell refuses it with its own text.
 * Throws the out-of-memory text when the copy cannot be made.
 */
export function toBytes(data: ArrayLike<number>): Uint8Array | number[] {
  if (data instanceof Uint8Array) {
    return data;
  }
  try {
    for (let i = 0; i < data.length; i++) {
      if (!isByte(data[i])) {
        return Array.from(data);
      }
    }
    return Uint8Array.from(data);
  } catch (error) {
    throw pageFailureText(error);
  }
}

/**
 * The message for a command: its JSON text alone, or, when one argument is a Uint8Array, the text
 * without it and that argument's bytes beside it in base64. Any further byte arrays go as JSON
 * numbers.
 */
export function encodeMessage(cmd: string, args: Record<string, unknown>): string | BytesMessage {
  const bytesKey = Object.keys(args).find((key) => args[key] instanceof Uint8Array);
  if (bytesKey === undefined) {
    return JSON.stringify({ cmd, args });
  }
  const rest = { ...args };
  delete rest[bytesKey];
  const json = JSON.stringify({ cmd, args: rest }, (_key, value: unknown) =>
    value instanceof Uint8Array ? Array.from(value) : value,
  );
  return { json, bytesKey, base64: bytesToBase64(args[bytesKey] as Uint8Array) };
}

function isBytesReply(reply: unknown): reply is BytesReply {
  return typeof reply === "object" && reply !== null && typeof (reply as BytesReply).base64 === "string";
}

/** The answer in a reply: JSON text parsed, {base64} as its bytes; throws the failure text otherwise. */
export function decodeReply(cmd: string, reply: unknown): unknown {
  if (typeof reply === "string") {
    try {
      return JSON.parse(reply);
    } catch {
      throw `Invalid reply to ${cmd}: not valid JSON`;
    }
  }
  if (isBytesReply(reply)) {
    return bytesFromBase64(reply.base64);
  }
  throw `Invalid reply to ${cmd}: expected JSON text or bytes`;
}

/** The failure text of an error thrown on the page's side of a call. */
export function pageFailureText(error: unknown): string {
  if (error instanceof RangeError) {
    return OUT_OF_MEMORY_TEXT;
  }
  return error instanceof Error ? error.message : String(error);
}
