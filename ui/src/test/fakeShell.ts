import { vi } from "vitest";
import { bytesFromBase64, bytesToBase64, PIECE_BYTES, type ShellMessage } from "../shell/bytesMessage";
import type { ShellEventDetail } from "../shell/events";

interface SentCommand {
  cmd: string;
  args: Record<string, unknown>;
}

/**
 * Stands in for the native message handler; answers every command with `reply`. Bytes are held
 * as the shell holds them: a command's byte argument is put back in its arguments from the bytes
 * held under its handle, and an answer made with `bytesReply` is held to be read piece by piece.
 */
export function installFakeShell(reply: (message: SentCommand) => Promise<unknown>) {
  const commands: SentCommand[] = [];
  const postMessage = vi.fn(async (message: ShellMessage) => {
    if (typeof message === "string") {
      commands.push(JSON.parse(message) as SentCommand);
    } else if ("room" in message) {
      if (message.room > FAKE_MEMORY) {
        throw new Error(`Not enough memory for the transfer: it needs ${message.room / 1e6} MB and the machine has ${FAKE_MEMORY / 1e6} MB free`);
      }
      return "null";
    } else if ("open" in message) {
      return String(holdBytes(new Uint8Array(message.open), 0));
    } else if ("append" in message) {
      const held = heldBytes(message.append);
      const piece = bytesFromBase64(message.base64);
      held.bytes.set(piece, held.filled);
      held.filled += piece.length;
      return "null";
    } else if ("take" in message) {
      const held = heldBytes(message.take);
      const piece = held.bytes.subarray(held.read, held.read + PIECE_BYTES);
      held.read += piece.length;
      if (held.read === held.bytes.length) {
        held_.delete(message.take);
      }
      return bytesToBase64(piece);
    } else if ("release" in message) {
      held_.delete(message.release);
      return "null";
    } else if ("listen" in message) {
      return "null";
    } else {
      const sent = JSON.parse(message.json) as SentCommand;
      const bytes = message.handle === 0 ? new Uint8Array(0) : heldBytes(message.handle).bytes;
      held_.delete(message.handle);
      commands.push({ cmd: sent.cmd, args: { ...sent.args, [message.bytesKey]: bytes } });
    }
    return reply(commands[commands.length - 1]);
  });
  window.webkit = { messageHandlers: { ipc: { postMessage } } };
  sentByHandler.set(postMessage, commands);
  return postMessage;
}

/** What the fake machine can hold. */
export const FAKE_MEMORY = 8e9;

const sentByHandler = new WeakMap<object, SentCommand[]>();
interface Held {
  bytes: Uint8Array;
  filled: number;
  read: number;
}
const held_ = new Map<number, Held>();
let nextHandle = 1;

function holdBytes(bytes: Uint8Array, filled = bytes.length): number {
  if (bytes.length === 0) {
    return 0;
  }
  const handle = nextHandle++;
  held_.set(handle, { bytes, filled, read: 0 });
  return handle;
}

function heldBytes(handle: number): Held {
  const held = held_.get(handle);
  if (!held) {
    throw new Error(`the bytes of handle ${handle} are not held for this window: used up, released, or another window's`);
  }
  return held;
}

/** The handles of the bytes held at the moment. */
export const heldHandles = () => [...held_.keys()];

/** An answer of bytes, as the shell gives one: the handle they are held under and their size. */
export function bytesReply(bytes: Uint8Array) {
  return { handle: holdBytes(Uint8Array.from(bytes)), size: bytes.length };
}

/** The commands sent so far, each with its arguments, byte arguments included. */
export const sentCommands = (postMessage: ReturnType<typeof installFakeShell>) => sentByHandler.get(postMessage) ?? [];

export function emitShellEvent(name: string, payload: string) {
  window.dispatchEvent(new CustomEvent("termwick-shell-event", { detail: { name, payload } }));
}

/** Emits bytes as the shell does, in base64; answers the event's detail, which tells when they are written. */
export function emitShellBytes(name: string, bytes: Uint8Array): ShellEventDetail {
  const detail: ShellEventDetail = { name, bytes: bytesToBase64(bytes) };
  window.dispatchEvent(new CustomEvent("termwick-shell-event", { detail }));
  return detail;
}

type Answer = (args: Record<string, unknown>) => unknown;

/**
 * A fake shell that answers each command by name: the answer's value goes back as JSON text;
 * an answer that throws a text fails the command with it. Unlisted commands answer null.
 */
export function installCommandAnswers(answers: Record<string, Answer>) {
  return installFakeShell(async ({ cmd, args }) => {
    const answer = answers[cmd];
    if (!answer) {
      return "null";
    }
    try {
      return JSON.stringify((await answer(args)) ?? null);
    } catch (failure) {
      throw new Error(String(failure));
    }
  });
}
