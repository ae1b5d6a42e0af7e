import { afterEach, describe, expect, it, vi } from "vitest";
import { emitShellEvent, installFakeShell, sentCommands } from "../test/fakeShell";
import { listenSshClosed, listenSshData, sshConnect, sshDisconnect, sshResize, sshWrite } from "./terminalCommands";

afterEach(() => {
  delete window.webkit;
});

const base = { host: "h", port: 22, username: "u" };

describe("terminal commands", () => {
  it.each([
    [
      "a password connect, the key values as null",
      () => sshConnect({ ...base, authType: "password", password: "pw" }),
      "ssh_connect",
      { ...base, authType: "password", password: "pw", keyPath: null, passphrase: null },
    ],
    [
      "a key connect with empty values as null",
      () => sshConnect({ ...base, authType: "key", password: "", keyPath: "~/.ssh/k", passphrase: "" }),
      "ssh_connect",
      { ...base, authType: "key", password: null, keyPath: "~/.ssh/k", passphrase: null },
    ],
    ["a disconnect", () => sshDisconnect("c1"), "ssh_disconnect", { connectionId: "c1" }],
    ["a write", () => sshWrite("c1", new Uint8Array([0, 195, 169, 255])), "ssh_write", { connectionId: "c1", data: [0, 195, 169, 255] }],
    ["a resize", () => sshResize("c1", 132, 43), "ssh_resize", { connectionId: "c1", cols: 132, rows: 43 }],
  ])("%s", async (_case, call, cmd, args) => {
    const postMessage = installFakeShell(async () => '"answer"');
    await call();
    const [sent] = sentCommands(postMessage);
    expect(sent).toEqual({ cmd, args });
    expect(Object.keys(sent.args)).toEqual(Object.keys(args));
  });

  it("rejects with the failure text unchanged", async () => {
    installFakeShell(async () => {
      throw new Error("Authentication failed");
    });
    await expect(sshConnect({ ...base, authType: "password", password: "x" })).rejects.toBe("Authentication failed");
  });

  it("listens to the connection's own data and closing events", async () => {
    const data = vi.fn();
    const closed = vi.fn();
    const stops = [await listenSshData("c1", data), await listenSshClosed("c1", closed)];
    emitShellEvent("ssh-data-c1", "[104,105]");
    emitShellEvent("ssh-data-c2", "[1]");
    emitShellEvent("ssh-closed-c1", "null");
    expect(data).toHaveBeenCalledExactlyOnceWith(Uint8Array.of(104, 105));
    expect(closed).toHaveBeenCalledExactlyOnceWith();
    stops.forEach((stop) => stop());
  });
});
