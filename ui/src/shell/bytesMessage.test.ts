import { afterEach, describe, expect, it } from "vitest";
import { holdInShell, invoke, ShellBytes, takeGivenFiles, toBytes, writeFile } from ".";
import {
  bytesFromBase64,
  bytesToBase64,
  decodeReply,
  encodeMessage,
  OUT_OF_MEMORY_TEXT,
  PIECE_BYTES,
  type BytesMessage,
  type ShellMessage,
} from "./bytesMessage";
import { bytesReply, heldHandles, installFakeShell, sentCommands } from "../test/fakeShell";

afterEach(() => {
  delete window.webkit;
});

const allByteValues = Uint8Array.from({ length: 256 }, (_, i) => i);
const pattern = (size: number) => Uint8Array.from({ length: size }, (_, i) => (i * 7) % 256);

describe("encodeMessage", () => {
  it("sends a command without bytes as JSON text alone, at once", () => {
    expect(encodeMessage("sftp_get_home", { connectionId: "c" })).toBe('{"cmd":"sftp_get_home","args":{"connectionId":"c"}}');
  });

  it("sends a Uint8Array ahead in pieces of a mebibyte, only the view's bytes, and leaves its key out of the text", async () => {
    const postMessage = installFakeShell(async () => "null");
    const whole = pattern(PIECE_BYTES + 3);
    const view = whole.subarray(1, -1);
    const message = (await encodeMessage("sftp_upload", { connectionId: "c", data: view, remotePath: "/a" })) as BytesMessage;
    expect(message.bytesKey).toBe("data");
    expect(JSON.parse(message.json)).toEqual({ cmd: "sftp_upload", args: { connectionId: "c", remotePath: "/a" } });
    const [open, ...pieces] = postMessage.mock.calls.map(([sent]) => sent as ShellMessage);
    expect(open).toEqual({ open: view.length });
    const appended = pieces as { append: number; base64: string }[];
    expect(appended.map((piece) => piece.append)).toEqual([message.handle, message.handle]);
    const sent = Buffer.concat(appended.map((piece) => Buffer.from(piece.base64, "base64")));
    expect(sent.equals(Buffer.from(view))).toBe(true);
  });

  it("hands held bytes on by their handle without a byte crossing, once", async () => {
    const postMessage = installFakeShell(async () => "null");
    const held = new ShellBytes(bytesReply(allByteValues).handle, allByteValues.length);
    await expect(writeFile("/tmp/out", held)).resolves.toBeNull();
    expect(postMessage.mock.calls.map(([sent]) => sent)).toEqual([
      { json: JSON.stringify({ cmd: "shell:fs.write_file", args: { path: "/tmp/out" } }), bytesKey: "data", handle: held.handle },
    ]);
    expect(sentCommands(postMessage)[0].args.data).toEqual(allByteValues);
    await expect(writeFile("/tmp/out", held)).rejects.toMatch(/^the bytes of handle \d+ are not held for this window/);
  });

  it("sends nothing ahead for no bytes, and a second Uint8Array as JSON numbers", async () => {
    const postMessage = installFakeShell(async () => "null");
    const message = (await encodeMessage("x", { a: new Uint8Array(0), b: new Uint8Array([2, 255]) })) as BytesMessage;
    expect(postMessage).not.toHaveBeenCalled();
    expect(message.bytesKey).toBe("a");
    expect(JSON.parse(message.json)).toEqual({ cmd: "x", args: { b: [2, 255] } });
  });
});

describe("base64", () => {
  it.each([
    ["every byte value", allByteValues],
    ["more than one chunk", pattern(70000)],
    ["nothing", new Uint8Array(0)],
    ["one byte", new Uint8Array([255])],
  ])("carries %s there and back unchanged", (_case, bytes) => {
    const text = bytesToBase64(bytes);
    expect(text).toBe(Buffer.from(bytes).toString("base64"));
    expect(Array.from(bytesFromBase64(text))).toEqual(Array.from(bytes));
  });
});

describe("toBytes", () => {
  it("keeps a Uint8Array as it is and turns a list of byte values into one", () => {
    expect(toBytes(allByteValues)).toBe(allByteValues);
    const converted = toBytes(Array.from(allByteValues));
    expect(converted).toBeInstanceOf(Uint8Array);
    expect(Array.from(converted as Uint8Array)).toEqual(Array.from(allByteValues));
  });

  it.each([
    ["above 255", [1, 256]],
    ["negative", [-1]],
    ["a fraction", [1.5]],
    ["not a number", ["7" as unknown as number]],
  ])("leaves a list with a value %s as plain numbers, for the shell to refuse", (_case, list) => {
    const kept = toBytes(list);
    expect(kept).not.toBeInstanceOf(Uint8Array);
    expect(kept).toEqual(list);
  });
});

describe("decodeReply", () => {
  it("parses JSON text and keeps a byte answer in the shell until it is read piece by piece", async () => {
    const postMessage = installFakeShell(async () => "null");
    await expect(decodeReply("c", '{"handle":1,"size":1}')).resolves.toEqual({ handle: 1, size: 1 });
    const bytes = pattern(PIECE_BYTES + 5);
    const held = (await decodeReply("c", bytesReply(bytes))) as ShellBytes;
    expect(held).toBeInstanceOf(ShellBytes);
    expect(held.size).toBe(bytes.length);
    expect(postMessage).not.toHaveBeenCalled();
    const fetched = await held.read();
    expect(fetched).toBeInstanceOf(Uint8Array);
    expect(fetched.length).toBe(bytes.length);
    expect(fetched.every((value, i) => value === bytes[i])).toBe(true);
    expect(postMessage).toHaveBeenCalledTimes(2);
    expect(heldHandles()).not.toContain(held.handle);
    await expect(((await decodeReply("c", { handle: 0, size: 0 })) as ShellBytes).read()).resolves.toEqual(new Uint8Array(0));
  });

  it.each([
    ["text that is not JSON", "[1,", "Invalid reply to c: not valid JSON"],
    ["a number", 7, "Invalid reply to c: expected JSON text or bytes"],
    ["nothing", undefined, "Invalid reply to c: expected JSON text or bytes"],
    ["an object without numbers", { handle: "1", size: 1 }, "Invalid reply to c: expected JSON text or bytes"],
  ])("refuses %s with a clear text", async (_case, reply, text) => {
    await expect(decodeReply("c", reply)).rejects.toBe(text);
  });
});

describe("bytes through invoke", () => {
  it("writes a file with its bytes sent ahead and resolves the shell's answer", async () => {
    const postMessage = installFakeShell(async () => "null");
    await expect(writeFile("/tmp/out", allByteValues)).resolves.toBeNull();
    expect(sentCommands(postMessage)).toEqual([{ cmd: "shell:fs.write_file", args: { path: "/tmp/out", data: allByteValues } }]);
  });

  it("hands dropped or picked files over as bytes held in the shell, readable as they were", async () => {
    installFakeShell(async () =>
      JSON.stringify([
        { name: "a.bin", ...bytesReply(allByteValues) },
        { name: "empty", handle: 0, size: 0 },
        { name: "pipe", error: "Cannot upload pipe: it is a named pipe; only regular files can be uploaded" },
      ]),
    );
    const files = await takeGivenFiles();
    const read = await Promise.all(files.map(async (file) => ("bytes" in file ? Array.from(await file.bytes.read()) : file)));
    expect(read).toEqual([
      Array.from(allByteValues),
      [],
      { name: "pipe", readError: "Cannot upload pipe: it is a named pipe; only regular files can be uploaded" },
    ]);
  });

  it("lets held bytes go when reading them fails part-way, and when the page lets go of them unread", async () => {
    const postMessage = installFakeShell(async () => "null");
    const read = new ShellBytes(bytesReply(pattern(2 * PIECE_BYTES)).handle, 2 * PIECE_BYTES);
    const unread = new ShellBytes(bytesReply(allByteValues).handle, allByteValues.length);
    const post = postMessage.getMockImplementation()!;
    postMessage.mockImplementation(async (message) => {
      if (typeof message === "object" && "take" in message && heldHandles().includes(message.take) && postMessage.mock.calls.length > 1) {
        throw new Error("the page stopped");
      }
      return post(message);
    });
    await expect(read.read()).rejects.toBe("the page stopped");
    unread.release();
    await Promise.resolve();
    expect(heldHandles()).not.toContain(read.handle);
    expect(heldHandles()).not.toContain(unread.handle);
  });

  it("asks the shell for room before a byte moves, and lets a half-sent transfer go", async () => {
    const postMessage = installFakeShell(async () => "null");
    const post = postMessage.getMockImplementation()!;
    postMessage.mockImplementation(async (message) => {
      if (typeof message === "object" && "open" in message && message.open > 1e9) {
        throw new Error("Not enough memory for the transfer: it needs 2000 MB and the machine has 1000 MB free");
      }
      if (typeof message === "object" && "append" in message && postMessage.mock.calls.length > 2) {
        throw new Error("invalid bytes: the page stopped");
      }
      return post(message);
    });
    // Two gigabytes as the shell is asked for them, without the page holding them.
    const huge = Object.create(Uint8Array.prototype, {
      length: { value: 2e9 },
      subarray: { value: () => { throw new Error("read"); } },
    }) as Uint8Array;
    await expect(holdInShell(huge)).rejects.toThrow("Not enough memory for the transfer");
    expect(postMessage).toHaveBeenCalledTimes(1);
    postMessage.mockClear();
    await expect(holdInShell(pattern(3 * PIECE_BYTES))).rejects.toThrow("invalid bytes: the page stopped");
    const released = postMessage.mock.calls.map(([sent]) => sent).filter((sent) => typeof sent === "object" && "release" in sent);
    expect(released).toHaveLength(1);
    expect(heldHandles()).not.toContain((released[0] as { release: number }).release);
  });

  it.each([
    ["the page cannot allocate", new RangeError("Out of memory"), OUT_OF_MEMORY_TEXT],
    ["the shell refuses a piece", new Error("invalid bytes: Invalid byte 33, offset 0."), "invalid bytes: Invalid byte 33, offset 0."],
  ])("rejects with a clear text when %s", async (_case, thrown, text) => {
    installFakeShell(async () => "null");
    window.webkit!.messageHandlers!.ipc!.postMessage = async () => {
      throw thrown;
    };
    await expect(invoke("sftp_upload", { data: allByteValues })).rejects.toBe(text);
  });
});
