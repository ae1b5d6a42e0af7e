import { afterEach, describe, expect, it, vi } from "vitest";
import { appWindow, createWindow, dialog, listWindows, openUrl, writeFile } from ".";
import { installFakeShell, sentCommands } from "../test/fakeShell";

afterEach(() => {
  delete window.webkit;
});

describe("shell commands", () => {
  it.each([
    ["minimize", () => appWindow.minimize(), "shell:window.minimize", {}],
    ["toggle maximize", () => appWindow.toggleMaximize(), "shell:window.toggle_maximize", {}],
    ["close", () => appWindow.close(), "shell:window.close", {}],
    ["start dragging", () => appWindow.startDragging(), "shell:window.start_dragging", {}],
    ["set focus", () => appWindow.setFocus("main"), "shell:window.set_focus", { label: "main" }],
    ["list windows", () => listWindows(), "shell:window.list", {}],
    [
      "save dialog",
      () => dialog.save({ title: "Save File", defaultPath: "notes.txt" }),
      "shell:dialog.save",
      { title: "Save File", defaultPath: "notes.txt" },
    ],
    ["message box", () => dialog.message("Done"), "shell:dialog.message", { message: "Done", title: "Termwick" }],
    ["question", () => dialog.ask("Discard?", "Unsaved"), "shell:dialog.ask", { message: "Discard?", title: "Unsaved" }],
    ["confirmation", () => dialog.confirm("Close?"), "shell:dialog.confirm", { message: "Close?", title: "Termwick" }],
    ["write file", () => writeFile("/tmp/a", new Uint8Array([0, 255])), "shell:fs.write_file", { path: "/tmp/a", data: new Uint8Array([0, 255]) }],
    ["open url", () => openUrl("https://example.com/"), "shell:opener.open_url", { url: "https://example.com/" }],
  ])("%s sends %s", async (_name, call, cmd, args) => {
    const postMessage = installFakeShell(async () => "null");
    await call();
    expect(sentCommands(postMessage)).toEqual([{ cmd, args }]);
  });

  const options = {
    url: "fileexplorer.html?connectionId=abc",
    title: "File Explorer",
    width: 900,
    height: 600,
    minWidth: 600,
    minHeight: 400,
    decorations: false,
    center: true,
    resizable: true,
  };

  it("creates a window with its label and options", async () => {
    const postMessage = installFakeShell(async () => "null");
    const onError = vi.fn();
    createWindow("file-explorer-abc", options).once("error", onError);
    await vi.waitFor(() => expect(postMessage).toHaveBeenCalled());
    expect(sentCommands(postMessage)).toEqual([{ cmd: "shell:window.create", args: { label: "file-explorer-abc", ...options } }]);
    await new Promise((resolve) => setTimeout(resolve));
    expect(onError).not.toHaveBeenCalled();
  });

  it("reports a refused creation to its error callback", async () => {
    installFakeShell(async () => {
      throw new Error("a window with label file-explorer-abc already exists");
    });
    const onError = vi.fn();
    createWindow("file-explorer-abc", options).once("error", onError);
    await vi.waitFor(() =>
      expect(onError).toHaveBeenCalledExactlyOnceWith("a window with label file-explorer-abc already exists"),
    );
  });
});
