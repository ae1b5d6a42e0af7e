// Events from the native window shell to a page: the shell dispatches SHELL_EVENT on window.
// Bytes events come only for names the page has asked for (see receiveBytesEvents).
import { bytesFromBase64, type ListenMessage } from "./bytesMessage";

export const SHELL_EVENT = "termwick-shell-event";

export interface ShellEventDetail {
  name: string;
  /** JSON text of the event's payload; or, for bytes such as terminal output, none and ... */
  payload?: string;
  /** ... the bytes as base64, given to the listeners as a Uint8Array. */
  bytes?: string;
  /**
   * Set here when a listener of a bytes event is still at work on it (a terminal writing it);
   * the shell takes the event as written once it settles, or at once when it stays unset.
   */
  written?: Promise<void>;
}

/** A listener may answer a promise of the work it still does with the event. */
type EventHandler = (payload: unknown) => unknown;

const eventHandlers = new Map<string, Set<EventHandler>>();

/**
 * Events that arrive while no handler listens for their name (a terminal's first output comes
 * before its view exists) are kept, as they came, and handed to the first handlers that register
 * for the name. Bounded: per name the newest events within the name limits; over the overall
 * limits whole names go, the one that started waiting first going first.
 */
export const UNCLAIMED_EVENT_LIMITS = {
  eventsPerName: 4096,
  charactersPerName: 1 << 20, // payload text; terminal output is base64, 4 characters per 3 bytes
  names: 64,
  characters: 4 << 20,
};

interface Backlog {
  details: ShellEventDetail[];
  characters: number;
}

// In the order in which the names started waiting.
const unclaimedEvents = new Map<string, Backlog>();
let unclaimedCharacters = 0;

const charactersOf = (detail: ShellEventDetail) => (detail.bytes ?? detail.payload ?? "").length;

function keepUnclaimed(detail: ShellEventDetail): void {
  const { name } = detail;
  let backlog = unclaimedEvents.get(name);
  if (!backlog) {
    backlog = { details: [], characters: 0 };
    unclaimedEvents.set(name, backlog);
  }
  const characters = charactersOf(detail);
  backlog.details.push({ name, payload: detail.payload, bytes: detail.bytes });
  backlog.characters += characters;
  unclaimedCharacters += characters;
  while (
    backlog.details.length > UNCLAIMED_EVENT_LIMITS.eventsPerName ||
    backlog.characters > UNCLAIMED_EVENT_LIMITS.charactersPerName
  ) {
    const dropped = charactersOf(backlog.details.shift()!);
    backlog.characters -= dropped;
    unclaimedCharacters -= dropped;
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

/**
 * Buffers that bytes events are decoded into, each lent to the handlers until their answers have
 * settled and then kept for a later event: a streaming terminal then leaves no array per event
 * for the page's collector. Events are at most the output reader's buffer.
 */
const LENT_BUFFER_BYTES = 65536;
const SPARE_BUFFERS = 64;
const spareBuffers: Uint8Array[] = [];

interface Base64Target {
  setFromBase64?: (this: Uint8Array, text: string) => { read: number; written: number };
}

/** The event's bytes, and the buffer they were decoded into when it is to be given back. */
function decodeBytes(base64: string): { bytes: Uint8Array; lent?: Uint8Array } {
  const setFromBase64 = (Uint8Array.prototype as Base64Target).setFromBase64;
  if (!setFromBase64 || base64.length > Math.ceil(LENT_BUFFER_BYTES / 3) * 4) {
    return { bytes: bytesFromBase64(base64) };
  }
  const lent = spareBuffers.pop() ?? new Uint8Array(LENT_BUFFER_BYTES);
  let decoded: { read: number; written: number };
  try {
    decoded = setFromBase64.call(lent, base64);
  } catch (error) {
    giveBack(lent);
    throw error;
  }
  if (decoded.read < base64.length) {
    // The decoder stops where the buffer is full.
    giveBack(lent);
    return { bytes: bytesFromBase64(base64) };
  }
  return { bytes: lent.subarray(0, decoded.written), lent };
}

function giveBack(buffer: Uint8Array): void {
  if (spareBuffers.length < SPARE_BUFFERS) {
    spareBuffers.push(buffer);
  }
}

/**
 * What the handlers still do with the event, if anything. Bytes are lent: a handler that keeps
 * them past its answer (or past its call, when it answers no promise) keeps a copy.
 */
function deliver(detail: ShellEventDetail, handlers: Set<EventHandler>): Promise<void> | undefined {
  let value: unknown;
  let lent: Uint8Array | undefined;
  try {
    if (detail.bytes !== undefined) {
      ({ bytes: value, lent } = decodeBytes(detail.bytes));
    } else {
      value = JSON.parse(detail.payload ?? "");
    }
  } catch {
    console.error("Invalid shell event payload:", detail.name);
    return undefined;
  }
  const work: Promise<unknown>[] = [];
  for (const handler of [...handlers]) {
    const answer = handler(value);
    if (answer instanceof Promise) {
      work.push(answer);
    }
  }
  if (work.length === 0) {
    if (lent) giveBack(lent);
    return undefined;
  }
  return Promise.allSettled(work).then(() => {
    if (lent) giveBack(lent);
  });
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
  for (const detail of backlog.details) {
    void deliver(detail, handlers);
  }
}

function dispatchShellEvent(event: Event): void {
  const detail = (event as CustomEvent<ShellEventDetail>).detail;
  const handlers = eventHandlers.get(detail.name);
  if (!handlers || handlers.size === 0 || unclaimedEvents.has(detail.name)) {
    keepUnclaimed(detail);
    return;
  }
  detail.written = deliver(detail, handlers);
}

export function installEventDispatch(): void {
  window.addEventListener(SHELL_EVENT, dispatchShellEvent);
}

const askedFor = new Set<string>();

/**
 * Asks the shell for the bytes events whose names start with the prefix (a whole name is one);
 * until a handler listens they wait here, within the limits above. Without it the shell sends
 * this page none: a window that shows no terminal gets no terminal's output.
 */
export function receiveBytesEvents(prefix: string): void {
  if (askedFor.has(prefix)) {
    return;
  }
  askedFor.add(prefix);
  const message: ListenMessage = { listen: prefix };
  window.webkit?.messageHandlers?.ipc
    ?.postMessage(message)
    .catch((error: unknown) => console.error("Cannot receive events:", error));
}

/**
 * Registers a handler for a named event; resolves to the function that removes it. A handler
 * that answers a promise holds the event, for the shell, until the promise settles.
 */
export async function listen<T>(event: string, handler: (payload: T) => unknown): Promise<() => void> {
  receiveBytesEvents(event);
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
