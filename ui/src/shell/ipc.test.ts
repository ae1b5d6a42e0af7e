import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, listen } from ".";
import { UNCLAIMED_EVENT_LIMITS } from "./events";
import { emitShellEvent, installFakeShell, sentCommands } from "../test/fakeShell";

afterEach(() => {
  delete window.webkit;
});

describe("invoke", () => {
  it("posts the command and its arguments as JSON and parses the JSON reply", async () => {
    const postMessage = installFakeShell(async () => '{"id":"abc","port":22}');
    await expect(invoke("ssh_connect", { host: "example", port: 22 })).resolves.toEqual({ id: "abc", port: 22 });
    expect(postMessage).toHaveBeenCalledExactlyOnceWith('{"cmd":"ssh_connect","args":{"host":"example","port":22}}');
  });

  it("sends an empty argument object when none is given", async () => {
    const postMessage = installFakeShell(async () => "null");
    await expect(invoke("ssh_list_connections")).resolves.toBeNull();
    expect(sentCommands(postMessage)).toEqual([{ cmd: "ssh_list_connections", args: {} }]);
  });

  it("rejects with the plain failure text, not an Error", async () => {
    installFakeShell(async () => {
      throw new Error("Failed to connect: Connection refused");
    });
    const failure = await invoke("ssh_connect").catch((error: unknown) => error);
    expect(failure).toBe("Failed to connect: Connection refused");
  });

  it("rejects when the window shell is absent", async () => {
    await expect(invoke("ssh_list_connections")).rejects.toBe("window shell not available");
  });

  it.each([
    ["text that is not JSON", "{oops"],
    ["a value that is not text", 42],
  ])("rejects a reply of %s with a clear text", async (_case, reply) => {
    installFakeShell(async () => reply);
    await expect(invoke("sftp_get_home")).rejects.toMatch(/^Invalid reply to sftp_get_home/);
  });
});

describe("listen", () => {
  it("delivers the parsed payload to the handlers of that name only", async () => {
    const data = vi.fn();
    const closed = vi.fn();
    const unlistenData = await listen<number[]>("ssh-data-1", data);
    const unlistenClosed = await listen("ssh-closed-1", closed);

    emitShellEvent("ssh-data-1", "[104,105]");
    emitShellEvent("ssh-data-2", "[1]");

    expect(data).toHaveBeenCalledExactlyOnceWith([104, 105]);
    expect(closed).not.toHaveBeenCalled();
    unlistenData();
    unlistenClosed();
  });

  it("parses each event's payload once for all its handlers", async () => {
    const parse = vi.spyOn(JSON, "parse");
    const first = vi.fn();
    const second = vi.fn();
    const unlisten = [await listen("tick", first), await listen("tick", second)];
    emitShellEvent("tick", '{"n":1}');
    expect(parse).toHaveBeenCalledTimes(1);
    expect(first.mock.calls[0][0]).toBe(second.mock.calls[0][0]);
    unlisten.forEach((stop) => stop());
  });

  it("stops only the registration that is removed, even for the same handler", async () => {
    const handler = vi.fn();
    const stopFirst = await listen("tick", handler);
    const stopSecond = await listen("tick", handler);

    stopFirst();
    emitShellEvent("tick", "1");
    expect(handler).toHaveBeenCalledTimes(1);

    stopSecond();
    stopSecond();
    emitShellEvent("tick", "2");
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it("logs a payload that is not JSON and keeps listening", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const handler = vi.fn();
    const stop = await listen("tock", handler);
    emitShellEvent("tock", "{broken");
    emitShellEvent("tock", "3");
    expect(consoleError).toHaveBeenCalledWith("Invalid shell event payload:", "tock");
    expect(handler).toHaveBeenCalledExactlyOnceWith(3);
    stop();
  });
});

describe("events that arrive before their first listener", () => {
  const defaultLimits = { ...UNCLAIMED_EVENT_LIMITS };
  afterEach(() => Object.assign(UNCLAIMED_EVENT_LIMITS, defaultLimits));

  const received = (handler: ReturnType<typeof vi.fn>) => handler.mock.calls.map(([payload]) => payload);
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it("are handed in order to the first listener, before any later event, and only once", async () => {
    emitShellEvent("early-1", "[1]");
    emitShellEvent("early-other", "[9]");
    emitShellEvent("early-1", "[2]");
    const first = vi.fn();
    const stopFirst = await listen("early-1", first);
    emitShellEvent("early-1", "[3]");
    expect(received(first)).toEqual([[1], [2], [3]]);

    const second = vi.fn();
    const stopSecond = await listen("early-1", second);
    emitShellEvent("early-1", "[4]");
    expect(received(second)).toEqual([[4]]);
    stopFirst();
    stopSecond();
  });

  it("queue newer events behind the backlog until it is handed over", async () => {
    emitShellEvent("early-2", '"a"');
    const handler = vi.fn();
    const registration = listen("early-2", handler);
    emitShellEvent("early-2", '"b"');
    const stop = await registration;
    emitShellEvent("early-2", '"c"');
    expect(received(handler)).toEqual(["a", "b", "c"]);
    stop();
  });

  it("reach every listener registered in the same turn, so one removed at once loses nothing", async () => {
    emitShellEvent("early-3", "1");
    const dropped = vi.fn();
    const kept = vi.fn();
    const droppedRegistration = listen("early-3", dropped);
    const keptRegistration = listen("early-3", kept);
    (await droppedRegistration)();
    await settle();
    expect(received(kept)).toEqual([1]);
    (await keptRegistration)();
  });

  it("are kept again once a name has no listener left", async () => {
    const first = vi.fn();
    (await listen("early-4", first))();
    emitShellEvent("early-4", "5");
    const next = vi.fn();
    const stop = await listen("early-4", next);
    await settle();
    expect(received(first)).toEqual([]);
    expect(received(next)).toEqual([5]);
    stop();
  });

  it.each([
    ["events per name", { eventsPerName: 3 }, ["a1", "a2", "a3", "a4", "a5"], { a: ["a3", "a4", "a5"] }],
    ["characters per name", { charactersPerName: 8 }, ["a1", "a2", "a3"], { a: ["a2", "a3"] }],
    ["names", { names: 2 }, ["a1", "b1", "a2", "c1"], { a: [], b: ["b1"], c: ["c1"] }],
    ["characters", { characters: 12 }, ["a1", "b1", "c1", "c2"], { a: [], b: ["b1"], c: ["c1", "c2"] }],
    ["characters, the growing name being the oldest", { characters: 12 }, ["a1", "b1", "a2", "a3"], { a: ["a1", "a2", "a3"], b: [] }],
  ])("are bounded by the %s, the oldest going first", async (_limit, limits, sent, expected) => {
    Object.assign(UNCLAIMED_EVENT_LIMITS, limits);
    const prefix = `bounded-${_limit}-`;
    // Each payload is a JSON text of 4 characters, such as "a1".
    for (const payload of sent) {
      emitShellEvent(prefix + payload[0], JSON.stringify(payload));
    }
    for (const [name, payloads] of Object.entries(expected)) {
      const handler = vi.fn();
      const stop = await listen(prefix + name, handler);
      await settle();
      expect(received(handler), name).toEqual(payloads);
      stop();
    }
  });
});
