import { afterEach, describe, expect, it, vi } from "vitest";
import {
  addSavedServer,
  deleteSavedServer,
  loadSavedServers,
  markServerConnected,
  storeSavedServers,
  updateSavedServer,
} from "./savedServers";
import { savedWebServer } from "../test/savedServerFixture";

const KEY = "termwick-servers";
const stored = () => localStorage.getItem(KEY);
const storedKeys = () => (JSON.parse(stored()!) as object[]).map((entry) => Object.keys(entry));

const web = savedWebServer;

afterEach(() => localStorage.clear());

describe("loadSavedServers", () => {
  const { id: _id, ...withoutId } = web;
  it.each([
    ["nothing stored", null, [], false],
    ["an empty text", "", [], false],
    ["text that is not JSON", "[{", [], true],
    ["JSON that is not an array", '{"name":"web"}', [], false],
    ["an array of usable entries", JSON.stringify([web]), [web], false],
    [
      "entries lacking fields or of the wrong kind",
      JSON.stringify([withoutId, null, "web", { ...web, port: "22" }, { ...web, authType: "agent" }, web]),
      [web],
      false,
    ],
  ])("with %s gives the usable entries", (_case, text, expected, logged) => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    if (text !== null) localStorage.setItem(KEY, text);
    expect(loadSavedServers()).toEqual(expected);
    expect(consoleError.mock.calls.map(([prefix]) => prefix)).toEqual(logged ? ["Failed to load servers:"] : []);
  });
});

describe("changing the list", () => {
  it("adds entries in order, with keys in the stored order, a v4 id and the creation time", () => {
    vi.useFakeTimers({ now: new Date("2026-05-06T07:08:09.010Z"), toFake: ["Date"] });
    const keyServer = addSavedServer("web", "web.example.com", 22, "deploy", "key", "~/.ssh/id_ed25519");
    const passwordServer = addSavedServer("db", "db.example.com", 2222, "admin", "password");
    vi.useRealTimers();

    expect(keyServer.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(passwordServer.id).not.toBe(keyServer.id);
    expect(keyServer.createdAt).toBe("2026-05-06T07:08:09.010Z");
    expect(loadSavedServers()).toEqual([keyServer, passwordServer]);
    expect(storedKeys()).toEqual([
      ["name", "host", "port", "username", "authType", "keyPath", "id", "createdAt"],
      ["name", "host", "port", "username", "authType", "id", "createdAt"],
    ]);
  });

  it("marks a server connected: the time is added after createdAt, then overwritten in place", () => {
    storeSavedServers([web, { ...web, id: "other" }]);
    vi.useFakeTimers({ now: new Date("2026-05-06T07:08:09.010Z"), toFake: ["Date"] });
    markServerConnected(web.id);
    vi.setSystemTime(new Date("2026-07-08T09:10:11.012Z"));
    markServerConnected(web.id);
    vi.useRealTimers();

    const [marked, other] = loadSavedServers();
    expect(marked.lastConnected).toBe("2026-07-08T09:10:11.012Z");
    expect(other.lastConnected).toBeUndefined();
    expect(storedKeys()[0]).toEqual([...Object.keys(web), "lastConnected"]);
  });

  it("updates nothing and writes nothing for an unknown id", () => {
    localStorage.setItem(KEY, JSON.stringify([web], null, 2));
    const before = stored();
    updateSavedServer("missing", { name: "renamed" });
    expect(stored()).toBe(before);
  });

  it("deletes every entry with the id and keeps entries it cannot show", () => {
    const unusable = { host: "half.example.com" };
    localStorage.setItem(KEY, JSON.stringify([web, unusable, { ...web, name: "copy" }, { ...web, id: "other" }]));
    deleteSavedServer(web.id);
    expect(JSON.parse(stored()!)).toEqual([unusable, { ...web, id: "other" }]);
  });

  it("adds after entries it cannot show without losing them", () => {
    localStorage.setItem(KEY, JSON.stringify([{ note: "kept" }]));
    const added = addSavedServer("db", "db.example.com", 22, "admin", "password");
    expect(JSON.parse(stored()!)).toEqual([{ note: "kept" }, added]);
  });

  it("logs a refused write and goes on", () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    expect(() => addSavedServer("db", "db.example.com", 22, "admin", "password")).not.toThrow();
    expect(consoleError).toHaveBeenCalledWith("Failed to save servers:", expect.any(DOMException));
  });
});
