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

/**
 * Events that arrive while no handler listens for their name (a terminal's first output comes
 * before its view exists) are kept, as payload text, and handed to the first handlers that
 * register for the name. Bounded: per name the newest events within the name limits; over the
 * overall limits whole names go, the one that started waiting first going first.
 */
export const UNCLAIMED_EVENT_LIMITS = {
  eventsPerName: 4096,
  charactersPerName: 1 << 20, // payload text: about 3.5 characters per terminal byte
  names: 64,
  characters: 4 << 20,
};

interface Backlog {
  payloads: string[];
  characters: number;
}

// In the order in which the names started waiting.
const unclaimedEvents = new Map<string, Backlog>();
let unclaimedCharacters = 0;

function keepUnclaimed(name: string, payload: string): void {
  let backlog = unclaimedEvents.get(name);
  if (!backlog) {
    backlog = { payloads: [], characters: 0 };
    unclaimedEvents.set(name, backlog);
  }
  backlog.payloads.push(payload);
  backlog.characters += payload.length;
  unclaimedCharacters += payload.length;
  while (
    backlog.payloads.length > UNCLAIMED_EVENT_LIMITS.eventsPerName ||
    backlog.characters > UNCLAIMED_EVENT_LIMITS.charactersPerName
  ) {
    const dropped = backlog.payloads.shift()!;
    backlog.characters -= dropped.length;
    unclaimedCharacters -= dropped.length;
  }
  const overLimit = () =>
    unclaimedEvents.size > UNCLAIMED_EVENT_LIMITS.names || unclaimedCharacters > UNCLAIMED_EVENT_LIMITS.characters;
  for (const [oldest, oldestBacklog] of unclaimedEvents) {
    if (!overLimit()) {
      break;
    }
    if (oldest === name) {
      continue;
    }
    unclaimedEvents.delete(oldest);
    unclaimedCharacters -= oldestBacklog.characters;
  }
}

function deliver(name: string, payload: string, handlers: Set<EventHandler>): void {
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

// Runs after the registering code has finished its turn, so every handler registered in that
// turn gets the backlog; until then newer events queue behind it.
function handOverBacklog(name: string): void {
  const backlog = unclaimedEvents.get(name);
  const handlers = eventHandlers.get(name);
  if (!backlog || !handlers || handlers.size === 0) {
    return;
  }
  unclaimedEvents.delete(name);
  unclaimedCharacters -= backlog.characters;
  for (const payload of backlog.payloads) {
    deliver(name, payload, handlers);
  }
}

function dispatchShellEvent(event: Event): void {
  const { name, payload } = (event as CustomEvent<ShellEventDetail>).detail;
  const handlers = eventHandlers.get(name);
  if (!handlers || handlers.size === 0 || unclaimedEvents.has(name)) {
    keepUnclaimed(name, payload);
    return;
  }
  deliver(name, payload, handlers);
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
  if (unclaimedEvents.has(event)) {
    queueMicrotask(() => handOverBacklog(event));
  }
  return () => {
    handlers.delete(registration);
    if (handlers.size === 0 && eventHandlers.get(event) === handlers) {
      eventHandlers.delete(event);
    }
  };
}
