import { vi } from "vitest";

/** Stands in for the native message handler; answers every call with `reply`. */
export function installFakeShell(reply: (message: { cmd: string; args: Record<string, unknown> }) => Promise<unknown>) {
  const postMessage = vi.fn((text: string) => reply(JSON.parse(text)));
  window.webkit = { messageHandlers: { ipc: { postMessage } } };
  return postMessage;
}

export const sentCommands = (postMessage: ReturnType<typeof installFakeShell>) =>
  postMessage.mock.calls.map(([text]) => JSON.parse(text) as { cmd: string; args: Record<string, unknown> });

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
