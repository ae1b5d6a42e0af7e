import { afterEach, describe, expect, it } from "vitest";
import { sftpDownload, sftpUpload } from "./fileCommands";
import { bytesReply, installFakeShell, sentCommands } from "../test/fakeShell";

afterEach(() => {
  delete window.webkit;
});

const allByteValues = Uint8Array.from({ length: 256 }, (_, i) => i);

describe("file transfers", () => {
  it.each([
    ["a Uint8Array", allByteValues],
    ["a list of numbers", Array.from(allByteValues)],
  ])("upload sends %s as bytes beside the other arguments", async (_case, data) => {
    const postMessage = installFakeShell(async () => "null");
    await expect(sftpUpload("c", "/srv/a.bin", data)).resolves.toBeUndefined();
    const [sent] = sentCommands(postMessage);
    expect(sent.cmd).toBe("sftp_upload");
    expect(Object.keys(sent.args)).toEqual(["connectionId", "remotePath", "data"]);
    expect(sent.args.data).toBeInstanceOf(Uint8Array);
    expect(Array.from(sent.args.data as Uint8Array)).toEqual(Array.from(allByteValues));
  });

  it("upload rejects with the shell's text unchanged", async () => {
    installFakeShell(async () => {
      throw new Error("Connection not found");
    });
    await expect(sftpUpload("c", "/a", [1])).rejects.toBe("Connection not found");
  });

  it("download resolves to the answer's bytes held in the shell, which read as they are", async () => {
    installFakeShell(async () => bytesReply(allByteValues));
    const held = await sftpDownload("c", "/srv/a.bin");
    expect(held.size).toBe(allByteValues.length);
    expect(Array.from(await held.read())).toEqual(Array.from(allByteValues));
  });
});
