// How a command's bytes travel between a page and the window shell: raw, never as JSON numbers.

/** A command message with one byte argument beside its JSON text. */
export interface BytesMessage {
  json: string;
  bytesKey: string;
  bytes: Uint8Array;
}

/** The failure text of a transfer whose bytes do not fit in memory. */
export const OUT_OF_MEMORY_TEXT = "Not enough memory: the file is too large to hold in memory";

function isByte(value: unknown): boolean {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= 255;
}

/**
 * Bytes given as a list of numbers, as a Uint8Array that travels raw; a list holding anything but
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
 * without it and that argument's bytes beside it. Any further byte arrays go as JSON numbers.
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
  return { json, bytesKey, bytes: args[bytesKey] as Uint8Array };
}

/**
 * The answer in a reply: JSON text parsed, an ArrayBuffer as the bytes themselves, and a value
 * that the shell built itself (an object or array) as it is. Throws the failure text otherwise.
 */
export function decodeReply(cmd: string, reply: unknown): unknown {
  if (typeof reply === "string") {
    try {
      return JSON.parse(reply);
    } catch {
      throw `Invalid reply to ${cmd}: not valid JSON`;
    }
  }
  if (reply instanceof ArrayBuffer) {
    return new Uint8Array(reply);
  }
  if (typeof reply === "object" && reply !== null) {
    return reply;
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
