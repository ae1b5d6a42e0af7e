// The saved-server list, kept in local storage. Passwords and pass phrases are never part of it.
import { v4 as uuidv4 } from "uuid";

export const SERVERS_STORAGE_KEY = "termwick-servers";

export type AuthType = "password" | "key";

export interface SavedServer {
  name: string;
  host: string;
  port: number;
  username: string;
  authType: AuthType;
  keyPath?: string;
  id: string;
  createdAt: string;
  lastConnected?: string;
}

function readStoredList(): unknown[] {
  const stored = localStorage.getItem(SERVERS_STORAGE_KEY);
  if (!stored) {
    return [];
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch (error) {
    console.error("Failed to load servers:", error);
    return [];
  }
  return Array.isArray(parsed) ? parsed : [];
}

const hasId = (entry: unknown, id: string) =>
  typeof entry === "object" && entry !== null && (entry as { id?: unknown }).id === id;

function isUsable(entry: unknown): entry is SavedServer {
  if (typeof entry !== "object" || entry === null) {
    return false;
  }
  const server = entry as Record<string, unknown>;
  return (
    typeof server.id === "string" &&
    typeof server.name === "string" &&
    typeof server.host === "string" &&
    typeof server.username === "string" &&
    Number.isInteger(server.port) &&
    (server.authType === "password" || server.authType === "key")
  );
}

/**
 * The stored entries that can be shown and connected to, as stored. Entries that lack one of
 * those fields stay in storage untouched but are not listed.
 */
export function loadSavedServers(): SavedServer[] {
  return readStoredList().filter(isUsable);
}

export function storeSavedServers(servers: readonly SavedServer[]): void {
  writeStoredList(servers);
}

function writeStoredList(servers: readonly unknown[]): void {
  try {
    localStorage.setItem(SERVERS_STORAGE_KEY, JSON.stringify(servers));
  } catch (error) {
    console.error("Failed to save servers:", error);
  }
}

export function addSavedServer(
  name: string,
  host: string,
  port: number,
  username: string,
  authType: AuthType,
  keyPath?: string,
): SavedServer {
  const servers = readStoredList();
  const server: SavedServer = {
    name,
    host,
    port,
    username,
    authType,
    ...(keyPath !== undefined && { keyPath }),
    id: uuidv4(),
    createdAt: new Date().toISOString(),
  };
  servers.push(server);
  writeStoredList(servers);
  return server;
}

/** Lays the fields over the first entry with that id: present keys keep their place, new ones go last. */
export function updateSavedServer(id: string, fields: Partial<SavedServer>): void {
  const servers = readStoredList();
  const index = servers.findIndex((entry) => hasId(entry, id));
  if (index < 0) {
    return;
  }
  servers[index] = { ...(servers[index] as SavedServer), ...fields };
  writeStoredList(servers);
}

export function deleteSavedServer(id: string): void {
  writeStoredList(readStoredList().filter((entry) => !hasId(entry, id)));
}

export function markServerConnected(id: string): void {
  updateSavedServer(id, { lastConnected: new Date().toISOString() });
}
