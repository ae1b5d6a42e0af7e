// How a command's bytes travel between a page and the window shell. Bytes that a command answers,
// or that a drop or the file chooser brings, stay in the shell: the page gets a handle
// (`ShellBytes`) that it hands to another command as that command's byte argument, so no byte
// crosses, or reads once when it needs the bytes. Bytes the page holds cross once, in base64
// pieces of a mebibyte, each turned into and out of bytes in one native step on either side, a few
// pieces in flight so that both sides work at once.

/** A command message whose byte argument is held in the shell under a handle. */
export interface BytesMessage {
  json: string;
  bytesKey: string;
  handle: number;
}

/**
 * The steps of held bytes: whether the machine can hold a size, room for bytes the page sends, a
 * piece of them, the next piece to read, letting go.
 */
export type BytesStep =
  | { room: number }
  | { open: number }
  | { append: number; base64: string }
  | { take: number }
  | { release: number };

/** Bytes events whose names start with the prefix are sent to the page (events.ts). */
export interface ListenMessage {
  listen: string;
}

export type ShellMessage = string | BytesMessage | BytesStep | ListenMessage;

interface ShellMessageHandler {
  postMessage(message: ShellMessage): Promise<unknown>;
}

/** The shell's answer when the answer is bytes: they are held there under the handle. */
interface BytesReply {
  handle: number;
  size: number;
}

export const PIECE_BYTES = 1 << 20;
/** Pieces posted before the first of them is answered: the page makes one while the shell takes another. */
const PIECES_IN_FLIGHT = 8;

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

/** Messages to the shell with a few outstanding at once; the shell answers them in the order posted. */
class InFlight {
  #pending: Promise<unknown>[] = [];

  /** Posts one more, after waiting for the oldest when too many are outstanding. */
  async add(posted: Promise<unknown>): Promise<void> {
    posted.catch(() => undefined); // a failure counts when its turn is awaited
    this.#pending.push(posted);
    if (this.#pending.length >= PIECES_IN_FLIGHT) {
      await this.#pending.shift();
    }
  }

  /** Waits for all; on a failure every one is settled before it is thrown. */
  async finish(): Promise<void> {
    try {
      await Promise.all(this.#pending);
    } finally {
      await Promise.allSettled(this.#pending);
    }
  }

  settle(): Promise<unknown> {
    return Promise.allSettled(this.#pending);
  }
}

// Held bytes that the page dropped without using them are let go in the shell.
const abandoned = new FinalizationRegistry<number>((handle) => {
  window.webkit?.messageHandlers?.ipc?.postMessage({ release: handle }).catch(() => undefined);
});

/**
 * Bytes held in the shell for this page. Handing it to a command as its byte argument uses it
 * up without a byte crossing; so does reading it. A handle the page drops is let go.
 */
export class ShellBytes {
  #used = false;

  constructor(
    readonly handle: number,
    readonly size: number,
  ) {
    if (handle !== 0) {
      abandoned.register(this, handle, this);
    }
  }

  /** The handle, for a command to take the bytes; a second use is refused by the shell. */
  useUp(): number {
    this.#used = true;
    abandoned.unregister(this);
    return this.handle;
  }

  /** Fetches the bytes piece by piece into one Uint8Array of their size; the handle is used up. */
  async read(): Promise<Uint8Array> {
    const handle = this.useUp();
    const handler = shellHandler();
    const pieces = new InFlight();
    try {
      const bytes = new Uint8Array(this.size);
      // The shell gives the pieces in order, so each one's place is known when it is asked for.
      for (let offset = 0; offset < this.size; offset += PIECE_BYTES) {
        const expected = Math.min(PIECE_BYTES, this.size - offset);
        await pieces.add(
          handler.postMessage({ take: handle }).then((piece) => {
            if (typeof piece !== "string" || writeBase64(bytes.subarray(0, offset + expected), offset, piece) !== expected) {
              throw "Invalid piece of bytes from the shell";
            }
          }),
        );
      }
      await pieces.finish();
      return bytes;
    } catch (error) {
      // What is left of the bytes goes; a piece the shell refused went with its handle already.
      await pieces.settle();
      handler.postMessage({ release: handle }).catch(() => undefined);
      throw pageFailureText(error);
    }
  }

  /** Lets the bytes go unread. */
  release(): void {
    if (!this.#used && this.handle !== 0) {
      shellHandler().postMessage({ release: this.useUp() }).catch(() => undefined);
    }
  }
}

/** Rejects with the shell's text when the machine cannot hold `size` bytes now: asked before a transfer starts. */
export async function ensureRoomFor(size: number): Promise<void> {
  try {
    await shellHandler().postMessage({ room: size });
  } catch (error) {
    throw pageFailureText(error);
  }
}

/**
 * Sends bytes to be held in the shell, piece by piece; the shell takes the room for all of them
 * first, so a size it cannot hold is refused before a byte moves.
 */
export async function holdInShell(bytes: Uint8Array): Promise<ShellBytes> {
  const handler = shellHandler();
  const size = bytes.length;
  const handle = size === 0 ? 0 : Number(await handler.postMessage({ open: size }));
  const pieces = new InFlight();
  try {
    for (let offset = 0; offset < size; offset += PIECE_BYTES) {
      const base64 = bytesToBase64(bytes.subarray(offset, offset + PIECE_BYTES));
      await pieces.add(handler.postMessage({ append: handle, base64 }));
    }
    await pieces.finish();
  } catch (error) {
    await pieces.settle();
    handler.postMessage({ release: handle }).catch(() => undefined);
    throw error;
  }
  return new ShellBytes(handle, size);
}

/**
 * Bytes given as a list of numbers, as a Uint8Array that travels compactly (held bytes stay as they are); a list holding anything but
 * integers 0 to 255 stays a plain array, sent as JSON, so the shell refuses it with its own text.
 * Throws the out-of-memory text when the copy cannot be made.
 */
export function toBytes(data: ArrayLike<number> | ShellBytes): Uint8Array | ShellBytes | number[] {
  if (data instanceof Uint8Array || data instanceof ShellBytes) {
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

const isBytesArgument = (value: unknown) => value instanceof Uint8Array || value instanceof ShellBytes;

/**
 * The message for a command: its JSON text alone, or, when one argument is held bytes or a
 * Uint8Array, the text without it and that argument's handle, a Uint8Array's bytes having gone
 * ahead in pieces. Any further byte arrays go as JSON numbers. A message without bytes is ready
 * at once, so it is posted in the caller's turn.
 */
export function encodeMessage(cmd: string, args: Record<string, unknown>): string | Promise<BytesMessage> {
  const bytesKey = Object.keys(args).find((key) => isBytesArgument(args[key]));
  if (bytesKey === undefined) {
    return JSON.stringify({ cmd, args });
  }
  const rest = { ...args };
  delete rest[bytesKey];
  const json = JSON.stringify({ cmd, args: rest }, (_key, value: unknown) =>
    value instanceof Uint8Array ? Array.from(value) : value,
  );
  const bytes = args[bytesKey] as Uint8Array | ShellBytes;
  const held = bytes instanceof ShellBytes ? Promise.resolve(bytes) : holdInShell(bytes);
  return held.then((shellBytes) => ({ json, bytesKey, handle: shellBytes.useUp() }));
}

function isBytesReply(reply: unknown): reply is BytesReply {
  const candidate = reply as BytesReply;
  return (
    typeof reply === "object" &&
    reply !== null &&
    typeof candidate.handle === "number" &&
    typeof candidate.size === "number"
  );
}

/** The answer in a reply: JSON text parsed, {handle, size} as the bytes held in the shell; throws the failure text otherwise. */
export async function decodeReply(cmd: string, reply: unknown): Promise<unknown> {
  if (typeof reply === "string") {
    try {
      return JSON.parse(reply);
    } catch {
      throw `Invalid reply to ${cmd}: not valid JSON`;
    }
  }
  if (isBytesReply(reply)) {
    return new ShellBytes(reply.handle, reply.size);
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
