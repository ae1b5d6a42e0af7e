// Command calls and events between a page and the native window shell.
import { decodeReply, encodeMessage, pageFailureText, type ShellMessage } from "./bytesMessage";

interface ShellMessageHandler {
  postMessage(message: ShellMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: ShellMessageHandler } };
  }
}

export const SHELL_EVENT = "termwick-shell-event";

export interface ShellEventDetail {
  name: string;
  /** JSON text of the event's payload. */
  payload: string;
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

type EventHandler = (payload: unknown) => void;

const eventHandlers = new Map<string, Set<EventHandler>>();

function dispatchShellEvent(event: Event): void {
  const { name, payload } = (event as CustomEvent<ShellEventDetail>).detail;
  const handlers = eventHandlers.get(name);
  if (!handlers || handlers.size === 0) {
    return;
  }
  let value: unknown;
  try {
    value = JSON.parse(payload);
  } catch {
    console.error("Invalid shell event payload:", name);
    return;
  }
  for (const handler of [...handlers]) {
    handler(value);
  }
}

export function installEventDispatch(): void {
  window.addEventListener(SHELL_EVENT, dispatchShellEvent);
}

/** Registers a handler for a named event; resolves to the function that removes it. */
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  // A wrapper of its own makes each registration independent, even for the same handler.
  const registration: EventHandler = (payload) => handler(payload as T);
  let handlers = eventHandlers.get(event);
  if (!handlers) {
    handlers = new Set();
    eventHandlers.set(event, handlers);
  }
  handlers.add(registration);
  return () => {
    handlers.delete(registration);
    if (handlers.size === 0 && eventHandlers.get(event) === handlers) {
      eventHandlers.delete(event);
    }
  };
}
