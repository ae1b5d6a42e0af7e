import { afterEach, describe, expect, it } from "vitest";
import { invoke, takeDroppedFiles, toBytes, writeFile } from ".";
import {
  bytesFromBase64,
  bytesToBase64,
  decodeReply,
  encodeMessage,
  OUT_OF_MEMORY_TEXT,
  type BytesMessage,
} from "./bytesMessage";
import { installFakeShell } from "../test/fakeShell";

afterEach(() => {
  delete window.webkit;
});

const allByteValues = Uint8Array.from({ length: 256 }, (_, i) => i);

describe("encodeMessage", () => {
  it("sends a command without bytes as JSON text alone", () => {
    expect(encodeMessage("sftp_get_home", { connectionId: "c" })).toBe('{"cmd":"sftp_get_home","args":{"connectionId":"c"}}');
  });

  it("puts a Uint8Array beside the text in base64, only the view's bytes, and leaves its key out of the text", () => {
    const bytes = allByteValues.subarray(1, 4);
    const message = encodeMessage("sftp_upload", { connectionId: "c", data: bytes, remotePath: "/a" }) as BytesMessage;
    expect(message.bytesKey).toBe("data");
    expect(message.base64).toBe("AQID");
    expect(JSON.parse(message.json)).toEqual({ cmd: "sftp_upload", args: { connectionId: "c", remotePath: "/a" } });
  });

  it("sends a second Uint8Array as JSON numbers", () => {
    const message = encodeMessage("x", { a: new Uint8Array([1]), b: new Uint8Array([2, 255]) }) as BytesMessage;
    expect(message.bytesKey).toBe("a");
    expect(JSON.parse(message.json)).toEqual({ cmd: "x", args: { b: [2, 255] } });
  });
});

describe("base64", () => {
  it.each([
    ["every byte value", allByteValues],
    ["more than one chunk", Uint8Array.from({ length: 70000 }, (_, i) => (i * 7) % 256)],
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
  it("parses JSON text and turns {base64} into its bytes", () => {
    expect(decodeReply("c", '{"base64":"AQID"}')).toEqual({ base64: "AQID" });
    const bytes = decodeReply("c", { base64: bytesToBase64(allByteValues) }) as Uint8Array;
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(Array.from(bytes)).toEqual(Array.from(allByteValues));
  });

  it.each([
    ["text that is not JSON", "[1,", "Invalid reply to c: not valid JSON"],
    ["a number", 7, "Invalid reply to c: expected JSON text or bytes"],
    ["nothing", undefined, "Invalid reply to c: expected JSON text or bytes"],
    ["an object without base64 text", { base64: 1 }, "Invalid reply to c: expected JSON text or bytes"],
  ])("refuses %s with a clear text", (_case, reply, text) => {
    expect(() => decodeReply("c", reply)).toThrow(text);
  });
});

describe("bytes through invoke", () => {
  it("writes a file with its bytes beside the text and resolves the shell's answer", async () => {
    const postMessage = installFakeShell(async () => "null");
    await expect(writeFile("/tmp/out", allByteValues)).resolves.toBeNull();
    const sent = postMessage.mock.calls[0][0] as BytesMessage;
    expect(JSON.parse(sent.json)).toEqual({ cmd: "shell:fs.write_file", args: { path: "/tmp/out" } });
    expect(Array.from(bytesFromBase64(sent.base64))).toEqual(Array.from(allByteValues));
  });

  it("hands dropped files over as Uint8Arrays", async () => {
    const answer = [
      { name: "a.bin", data: bytesToBase64(allByteValues) },
      { name: "empty", data: "" },
    ];
    installFakeShell(async () => JSON.stringify(answer));
    const files = await takeDroppedFiles();
    expect(files.map((file) => ["bytes" in file && file.bytes instanceof Uint8Array, file.name, "bytes" in file && Array.from(file.bytes)])).toEqual([
      [true, "a.bin", Array.from(allByteValues)],
      [true, "empty", []],
    ]);
  });

  it("turns a failed allocation on the page's side into the out-of-memory text", async () => {
    installFakeShell(async () => {
      throw new RangeError("Out of memory");
    });
    await expect(invoke("sftp_upload", { data: allByteValues })).rejects.toBe(OUT_OF_MEMORY_TEXT);
  });
});
