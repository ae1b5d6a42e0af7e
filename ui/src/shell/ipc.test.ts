import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, listen } from ".";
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
    const stop = await listen("tick", handler);
    emitShellEvent("tick", "{broken");
    emitShellEvent("tick", "3");
    expect(consoleError).toHaveBeenCalledWith("Invalid shell event payload:", "tick");
    expect(handler).toHaveBeenCalledExactlyOnceWith(3);
    stop();
  });
});
