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
