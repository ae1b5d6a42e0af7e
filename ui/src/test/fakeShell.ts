import { vi } from "vitest";
import { bytesFromBase64, type BytesMessage } from "../shell/bytesMessage";

interface SentCommand {
  cmd: string;
  args: Record<string, unknown>;
}

/** The command in a posted message, a byte argument sent beside the text put back in its place. */
function decodeMessage(message: string | BytesMessage): SentCommand {
  if (typeof message === "string") {
    return JSON.parse(message) as SentCommand;
  }
  const sent = JSON.parse(message.json) as SentCommand;
  return { cmd: sent.cmd, args: { ...sent.args, [message.bytesKey]: bytesFromBase64(message.base64) } };
}

/** Stands in for the native message handler; answers every call with `reply`. */
export function installFakeShell(reply: (message: SentCommand) => Promise<unknown>) {
  const postMessage = vi.fn((message: string | BytesMessage) => reply(decodeMessage(message)));
  window.webkit = { messageHandlers: { ipc: { postMessage } } };
  return postMessage;
}

export const sentCommands = (postMessage: ReturnType<typeof installFakeShell>) =>
  postMessage.mock.calls.map(([message]) => decodeMessage(message));

export function emitShellEvent(name: string, payload: string) {
  window.dispatchEvent(new CustomEvent("termwick-shell-event", { detail: { name, payload } }));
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
