import { afterEach, describe, expect, it } from "vitest";
import { invoke, takeDroppedFiles, toBytes, writeFile } from ".";
import {
  bytesFromBase64,
  bytesToBase64,
  decodeReply,
  encodeMessage,
  OUT_OF_MEMORY_TEXT,
  PIECE_BYTES,
  type BytesMessage,
  type BytesPiece,
} from "./bytesMessage";
import { bytesReply, installFakeShell, sentCommands } from "../test/fakeShell";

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
    const pieces = postMessage.mock.calls.map(([sent]) => sent as BytesPiece);
    expect(pieces.map((piece) => [piece.transfer, piece.size])).toEqual([
      [message.transfer, view.length],
      [message.transfer, view.length],
    ]);
    const sent = Buffer.concat(pieces.map((piece) => Buffer.from(piece.base64, "base64")));
    expect(sent.equals(Buffer.from(view))).toBe(true);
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
    expect(Array.from(converted)).toEqual(Array.from(allByteValues));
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
  it("parses JSON text and fetches a byte answer piece by piece", async () => {
    const postMessage = installFakeShell(async () => "null");
    await expect(decodeReply("c", '{"transfer":1,"size":1}')).resolves.toEqual({ transfer: 1, size: 1 });
    const bytes = pattern(PIECE_BYTES + 5);
    const fetched = (await decodeReply("c", bytesReply(bytes))) as Uint8Array;
    expect(fetched).toBeInstanceOf(Uint8Array);
    expect(fetched.length).toBe(bytes.length);
    expect(fetched.every((value, i) => value === bytes[i])).toBe(true);
    expect(postMessage).toHaveBeenCalledTimes(2);
    await expect(decodeReply("c", { transfer: 0, size: 0 })).resolves.toEqual(new Uint8Array(0));
  });

  it.each([
    ["text that is not JSON", "[1,", "Invalid reply to c: not valid JSON"],
    ["a number", 7, "Invalid reply to c: expected JSON text or bytes"],
    ["nothing", undefined, "Invalid reply to c: expected JSON text or bytes"],
    ["an object without numbers", { transfer: "1", size: 1 }, "Invalid reply to c: expected JSON text or bytes"],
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

  it("hands dropped files over as Uint8Arrays", async () => {
    installFakeShell(async () =>
      JSON.stringify([
        { name: "a.bin", ...bytesReply(allByteValues) },
        { name: "empty", transfer: 0, size: 0 },
      ]),
    );
    const files = await takeDroppedFiles();
    expect(files.map((file) => ["bytes" in file && file.bytes instanceof Uint8Array, file.name, "bytes" in file && Array.from(file.bytes)])).toEqual([
      [true, "a.bin", Array.from(allByteValues)],
      [true, "empty", []],
    ]);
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
