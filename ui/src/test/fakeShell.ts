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
