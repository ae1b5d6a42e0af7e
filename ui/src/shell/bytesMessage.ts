// How a command's bytes travel between a page and the window shell: in base64 pieces of a
// mebibyte, each turned into and out of bytes in one native step on either side, never as JSON
// numbers, and never more than a piece in flight.

/** A command message whose byte argument went ahead in pieces under a transfer number. */
export interface BytesMessage {
  json: string;
  bytesKey: string;
  transfer: number;
}

/** One piece of the page's bytes for the shell. */
export interface BytesPiece {
  transfer: number;
  size: number;
  base64: string;
}

/** Asks the shell for the next piece of a byte answer. */
export interface TakePiece {
  take: number;
}

export type ShellMessage = string | BytesMessage | BytesPiece | TakePiece;

interface ShellMessageHandler {
  postMessage(message: ShellMessage): Promise<unknown>;
}

/** The shell's answer when the answer is bytes: they wait there under the number. */
interface BytesReply {
  transfer: number;
  size: number;
}

export const PIECE_BYTES = 1 << 20;

interface Base64Uint8Array {
  toBase64?: (this: Uint8Array) => string;
  setFromBase64?: (this: Uint8Array, text: string) => { written: number };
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

/** Decodes base64 text into the bytes from the offset on; gives how many were written. */
function writeBase64(target: Uint8Array, offset: number, text: string): number {
  const view = target.subarray(offset);
  const native = (view as Base64Uint8Array).setFromBase64;
  if (native) {
    return native.call(view, text).written;
  }
  const bytes = bytesFromBase64(text);
  view.set(bytes);
  return bytes.length;
}

function shellHandler(): ShellMessageHandler {
  const handler = window.webkit?.messageHandlers?.ipc;
  if (!handler) {
    throw "window shell not available";
  }
  return handler;
}

let nextTransfer = 1;

/** Sends bytes to the shell piece by piece; gives the transfer number they wait under. */
async function sendBytes(bytes: Uint8Array): Promise<number> {
  const handler = shellHandler();
  const transfer = nextTransfer++;
  for (let offset = 0; offset < bytes.length; offset += PIECE_BYTES) {
    const base64 = bytesToBase64(bytes.subarray(offset, offset + PIECE_BYTES));
    await handler.postMessage({ transfer, size: bytes.length, base64 });
  }
  return transfer;
}

/** Fetches a byte answer of the shell piece by piece into one Uint8Array of its size. */
export async function fetchBytes(transfer: number, size: number): Promise<Uint8Array> {
  const handler = shellHandler();
  const bytes = new Uint8Array(size);
  let offset = 0;
  while (offset < size) {
    const piece = await handler.postMessage({ take: transfer });
    if (typeof piece !== "string" || piece.length === 0) {
      throw "Invalid piece of bytes from the shell";
    }
    offset += writeBase64(bytes, offset, piece);
  }
  return bytes;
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
 * without it, that argument's bytes having gone ahead in pieces. Any further byte arrays go as
 * JSON numbers. A message without bytes is ready at once, so it is posted in the caller's turn.
 */
export function encodeMessage(cmd: string, args: Record<string, unknown>): string | Promise<BytesMessage> {
  const bytesKey = Object.keys(args).find((key) => args[key] instanceof Uint8Array);
  if (bytesKey === undefined) {
    return JSON.stringify({ cmd, args });
  }
  const rest = { ...args };
  delete rest[bytesKey];
  const json = JSON.stringify({ cmd, args: rest }, (_key, value: unknown) =>
    value instanceof Uint8Array ? Array.from(value) : value,
  );
  return sendBytes(args[bytesKey] as Uint8Array).then((transfer) => ({ json, bytesKey, transfer }));
}

function isBytesReply(reply: unknown): reply is BytesReply {
  const candidate = reply as BytesReply;
  return (
    typeof reply === "object" &&
    reply !== null &&
    typeof candidate.transfer === "number" &&
    typeof candidate.size === "number"
  );
}

/** The answer in a reply: JSON text parsed, {transfer, size} fetched as its bytes; throws the failure text otherwise. */
export async function decodeReply(cmd: string, reply: unknown): Promise<unknown> {
  if (typeof reply === "string") {
    try {
      return JSON.parse(reply);
    } catch {
      throw `Invalid reply to ${cmd}: not valid JSON`;
    }
  }
  if (isBytesReply(reply)) {
    return fetchBytes(reply.transfer, reply.size);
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
