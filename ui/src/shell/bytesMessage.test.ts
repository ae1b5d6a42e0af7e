import { afterEach, describe, expect, it } from "vitest";
import { invoke, takeDroppedFiles, toBytes, writeFile } from ".";
import { decodeReply, encodeMessage, OUT_OF_MEMORY_TEXT, type BytesMessage } from "./bytesMessage";
import { installFakeShell } from "../test/fakeShell";

afterEach(() => {
  delete window.webkit;
});

const allByteValues = Uint8Array.from({ length: 256 }, (_, i) => i);

describe("encodeMessage", () => {
  it("sends a command without bytes as JSON text alone", () => {
    expect(encodeMessage("sftp_get_home", { connectionId: "c" })).toBe('{"cmd":"sftp_get_home","args":{"connectionId":"c"}}');
  });

  it("puts a Uint8Array beside the text, in place and uncopied, and leaves its key out of the text", () => {
    const bytes = allByteValues.subarray(1, 255);
    const message = encodeMessage("sftp_upload", { connectionId: "c", data: bytes, remotePath: "/a" }) as BytesMessage;
    expect(message.bytesKey).toBe("data");
    expect(message.bytes).toBe(bytes);
    expect(JSON.parse(message.json)).toEqual({ cmd: "sftp_upload", args: { connectionId: "c", remotePath: "/a" } });
  });

  it("sends a second Uint8Array as JSON numbers", () => {
    const message = encodeMessage("x", { a: new Uint8Array([1]), b: new Uint8Array([2, 255]) }) as BytesMessage;
    expect(message.bytesKey).toBe("a");
    expect(JSON.parse(message.json)).toEqual({ cmd: "x", args: { b: [2, 255] } });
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
  it("parses JSON text, sees an ArrayBuffer as its bytes and keeps a value the shell built", () => {
    expect(decodeReply("c", '{"a":[1]}')).toEqual({ a: [1] });
    const buffer = allByteValues.slice().buffer;
    const bytes = decodeReply("c", buffer) as Uint8Array;
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(bytes.buffer).toBe(buffer);
    expect(Array.from(bytes)).toEqual(Array.from(allByteValues));
    const built = [{ name: "a", data: buffer }];
    expect(decodeReply("c", built)).toBe(built);
  });

  it.each([
    ["text that is not JSON", "[1,", "Invalid reply to c: not valid JSON"],
    ["a number", 7, "Invalid reply to c: expected JSON text or bytes"],
    ["nothing", undefined, "Invalid reply to c: expected JSON text or bytes"],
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
    expect(sent.bytes).toBe(allByteValues);
  });

  it("hands dropped files over as Uint8Arrays over the buffers the shell sent", async () => {
    const buffer = allByteValues.slice().buffer;
    installFakeShell(async () => [{ name: "a.bin", data: buffer }, { name: "empty", data: new ArrayBuffer(0) }]);
    const files = await takeDroppedFiles();
    expect(files.map((file) => ["bytes" in file && file.name, "bytes" in file && Array.from(file.bytes)])).toEqual([
      ["a.bin", Array.from(allByteValues)],
      ["empty", []],
    ]);
    expect("bytes" in files[0] && files[0].bytes.buffer).toBe(buffer);
  });

  it("turns a failed allocation on the page's side into the out-of-memory text", async () => {
    installFakeShell(async () => {
      throw new RangeError("Out of memory");
    });
    await expect(invoke("sftp_upload", { data: allByteValues })).rejects.toBe(OUT_OF_MEMORY_TEXT);
  });
});
