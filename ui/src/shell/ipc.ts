// Command calls from a page to the native window shell.
import { decodeReply, encodeMessage, pageFailureText, type ShellMessage } from "./bytesMessage";

interface ShellMessageHandler {
  postMessage(message: ShellMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: ShellMessageHandler } };
  }
}

/**
 * Calls a native command. Rejects with the failure text itself (a string),
 * so callers can show it unchanged.
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = window.webkit?.messageHandlers?.ipc;
  if (!handler) {
    throw "window shell not available";
  }
  try {
    const message = encodeMessage(cmd, args);
    const reply = await handler.postMessage(typeof message === "string" ? message : await message);
    return (await decodeReply(cmd, reply)) as T;
  } catch (error) {
    throw pageFailureText(error);
  }
}
