import { vi } from "vitest";
import { bytesFromBase64, bytesToBase64, PIECE_BYTES, type ShellMessage } from "../shell/bytesMessage";
import type { ShellEventDetail } from "../shell/events";

interface SentCommand {
  cmd: string;
  args: Record<string, unknown>;
}

/**
 * Stands in for the native message handler; answers every command with `reply`. Bytes move as the
 * shell moves them: pieces sent ahead are put back in their command's arguments, and an answer
 * made with `bytesReply` waits to be fetched piece by piece.
 */
export function installFakeShell(reply: (message: SentCommand) => Promise<unknown>) {
  const gathered = new Map<number, number[]>();
  const commands: SentCommand[] = [];
  const postMessage = vi.fn(async (message: ShellMessage) => {
    if (typeof message === "string") {
      commands.push(JSON.parse(message) as SentCommand);
    } else if ("take" in message) {
      const waiting = staged.get(message.take);
      if (!waiting) {
        throw new Error("no bytes waiting under that number");
      }
      const piece = waiting.splice(0, PIECE_BYTES);
      if (waiting.length === 0) {
        staged.delete(message.take);
      }
      return bytesToBase64(Uint8Array.from(piece));
    } else if ("base64" in message) {
      const bytes = gathered.get(message.transfer) ?? [];
      for (const value of bytesFromBase64(message.base64)) {
        bytes.push(value);
      }
      gathered.set(message.transfer, bytes);
      return "null";
    } else {
      const sent = JSON.parse(message.json) as SentCommand;
      const bytes = Uint8Array.from(gathered.get(message.transfer) ?? []);
      gathered.delete(message.transfer);
      commands.push({ cmd: sent.cmd, args: { ...sent.args, [message.bytesKey]: bytes } });
    }
    return reply(commands[commands.length - 1]);
  });
  window.webkit = { messageHandlers: { ipc: { postMessage } } };
  sentByHandler.set(postMessage, commands);
  return postMessage;
}

const sentByHandler = new WeakMap<object, SentCommand[]>();
const staged = new Map<number, number[]>();
let nextStaged = 1;

/** An answer of bytes, as the shell gives one: the number they wait under and their size. */
export function bytesReply(bytes: Uint8Array) {
  const transfer = nextStaged++;
  staged.set(transfer, Array.from(bytes));
  return { transfer, size: bytes.length };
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
