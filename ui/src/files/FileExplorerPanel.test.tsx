import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeFileServer } from "../test/fakeFileServer";
import { FAKE_MEMORY } from "../test/fakeShell";
import { FileExplorerPanel } from "./FileExplorerPanel";

afterEach(() => {
  delete window.webkit;
});

const SRV = {
  home: "/srv",
  paths: { "/srv/www/": null, "/srv/a.txt": [1, 2, 3], "/srv/big.bin": Array(1536).fill(7) },
};

/** a.txt as the listing gives it, which the editor is handed along with the path. */
const A_TXT = { name: "a.txt", path: "/srv/a.txt", is_dir: false, size: 3, modified: null, permissions: null };

async function renderPanel(server = installFakeFileServer(SRV), onFileOpen = vi.fn()) {
  const view = render(<FileExplorerPanel connectionId="c1" onFileOpen={onFileOpen} isVisible />);
  await waitFor(() => {
    expect(server.sent("sftp_list_dir").length).toBeGreaterThan(0);
    expect(screen.queryByText("Loading...")).toBeNull();
  });
  return { server, onFileOpen, view };
}

const shownPath = () => document.querySelector(".fe-path")?.textContent;
const rowNames = () => [...document.querySelectorAll(".file-item .file-name")].map((name) => name.textContent);
const row = (name: string) => screen.getByText(name).closest(".file-item") as HTMLElement;
const errorBar = () => screen.queryByRole("alert")?.querySelector("span")?.textContent ?? null;
const menuItems = () =>
  [...document.querySelectorAll(".fe-context-menu > *")].map((item) =>
    item.classList.contains("fe-context-divider") ? "—" : item.textContent,
  );

describe("FileExplorerPanel: browsing", () => {
  it("lists the home folder and goes up to the root, where Up is disabled", async () => {
    const { server } = await renderPanel();
    expect(shownPath()).toBe("/srv");
    expect(rowNames()).toEqual(["www", "a.txt", "big.bin"]);
    expect([...document.querySelectorAll(".file-size")].map((size) => size.textContent)).toEqual(["--", "3 B", "1.5 KB"]);
    expect(server.sent("sftp_list_dir")).toEqual([{ connectionId: "c1", path: "/srv" }]);

    const up = screen.getByRole("button", { name: "Up" });
    await userEvent.click(up);
    await waitFor(() => expect(shownPath()).toBe("/"));
    expect(rowNames()).toEqual(["srv"]);
    expect(up).toBeDisabled();
  });

  it("lists the root when the home folder cannot be found", async () => {
    const server = installFakeFileServer(SRV);
    server.fail("sftp_get_home", "Failed to get home directory: [SFTP(2)] No such file");
    await renderPanel(server);
    expect(shownPath()).toBe("/");
    expect(errorBar()).toBeNull();
  });

  it("shows Connection not found above an empty list at the root for a connection without a file session", async () => {
    const server = installFakeFileServer();
    for (const cmd of ["sftp_get_home", "sftp_list_dir"]) server.fail(cmd, "Connection not found");
    await renderPanel(server);
    expect(errorBar()).toBe("Connection not found");
    expect(shownPath()).toBe("/");
    expect(screen.getByText("Empty folder")).toBeInTheDocument();
  });

  it("keeps path, rows and selection when a listing fails, until the error is dismissed", async () => {
    const { server } = await renderPanel();
    await userEvent.click(row("a.txt"));
    server.fail("sftp_list_dir", "Failed to open directory: [SFTP(3)] Permission denied", "/srv/www");
    fireEvent.doubleClick(row("www"));
    await waitFor(() => expect(errorBar()).toBe("Failed to open directory: [SFTP(3)] Permission denied"));
    expect(shownPath()).toBe("/srv");
    expect(row("a.txt")).toHaveClass("selected");
    await userEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(errorBar()).toBeNull();
  });

  it("selects one row by click, toggles rows with Ctrl or Cmd, and clears the selection on every listing", async () => {
    await renderPanel();
    const user = userEvent.setup();
    await user.click(row("a.txt"));
    await user.click(row("www"));
    expect(row("a.txt")).not.toHaveClass("selected");
    await user.keyboard("{Control>}");
    await user.click(row("a.txt"));
    await user.keyboard("{/Control}");
    expect([row("www"), row("a.txt")].every((r) => r.classList.contains("selected"))).toBe(true);
    await user.keyboard("{Meta>}");
    await user.click(row("www"));
    await user.keyboard("{/Meta}");
    expect(row("www")).not.toHaveClass("selected");
    expect(row("a.txt")).toHaveClass("selected");

    await user.click(screen.getByRole("button", { name: "Reload" }));
    await waitFor(() => expect(document.querySelectorAll(".file-item.selected")).toHaveLength(0));
  });

  it("opens a folder by double-click and hands a file to the editor", async () => {
    const { onFileOpen } = await renderPanel();
    fireEvent.doubleClick(row("a.txt"));
    expect(onFileOpen).toHaveBeenCalledWith("/srv/a.txt", A_TXT);
    fireEvent.doubleClick(row("www"));
    await waitFor(() => expect(shownPath()).toBe("/srv/www"));
    expect(screen.getByText("Empty folder")).toBeInTheDocument();
  });

  it("shows nothing and sends nothing while hidden", () => {
    const server = installFakeFileServer(SRV);
    const { container } = render(<FileExplorerPanel connectionId="c1" onFileOpen={vi.fn()} isVisible={false} />);
    expect(container).toBeEmptyDOMElement();
    expect(server.commands()).toEqual([]);
  });

  it("starts again in the home folder of a new connection id", async () => {
    const { server, view } = await renderPanel();
    fireEvent.doubleClick(row("www"));
    await waitFor(() => expect(shownPath()).toBe("/srv/www"));
    view.rerender(<FileExplorerPanel connectionId="c2" onFileOpen={vi.fn()} isVisible />);
    await waitFor(() => expect(shownPath()).toBe("/srv"));
    expect(server.sent("sftp_get_home").map((args) => args.connectionId)).toEqual(["c1", "c2"]);
  });
});

describe("FileExplorerPanel: context menus", () => {
  it.each([
    { target: "a file row", on: () => row("a.txt"), items: ["Edit", "Download", "—", "Rename", "Delete"] },
    { target: "a folder row", on: () => row("www"), items: ["Rename", "Delete"] },
    { target: "the background", on: () => document.querySelector(".file-list")!, items: ["New Folder", "Upload Files", "Refresh"] },
  ])("on $target: $items, without the web view's own menu", async ({ on, items }) => {
    await renderPanel();
    const shown = fireEvent.contextMenu(on(), { clientX: 40, clientY: 70 });
    expect(shown).toBe(false); // the default menu was suppressed
    expect(menuItems()).toEqual(items);
    const menu = screen.getByRole("menu");
    expect([menu.style.left, menu.style.top]).toEqual(["40px", "70px"]);
    expect(within(menu).queryByText("Delete")?.closest("button")?.classList.contains("danger") ?? true).toBe(true);
  });

  it("selects the right-clicked row alone, stays open on a click inside, and closes on a click elsewhere", async () => {
    await renderPanel();
    await userEvent.click(row("www"));
    fireEvent.contextMenu(row("a.txt"));
    expect(document.querySelectorAll(".file-item.selected")).toHaveLength(1);
    expect(row("a.txt")).toHaveClass("selected");
    await userEvent.click(document.querySelector(".fe-context-divider")!);
    expect(screen.getByRole("menu")).toBeInTheDocument();
    await userEvent.click(document.querySelector(".fe-path")!);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("Edit hands the file to the editor and Refresh reloads, each closing the menu", async () => {
    const { server, onFileOpen } = await renderPanel();
    fireEvent.contextMenu(row("a.txt"));
    await userEvent.click(screen.getByText("Edit"));
    expect(onFileOpen).toHaveBeenCalledWith("/srv/a.txt", A_TXT);
    expect(screen.queryByRole("menu")).toBeNull();

    server.clearSent();
    fireEvent.contextMenu(document.querySelector(".file-list")!);
    await userEvent.click(screen.getByText("Refresh"));
    expect(screen.queryByRole("menu")).toBeNull();
    await waitFor(() => expect(server.sent("sftp_list_dir")).toEqual([{ connectionId: "c1", path: "/srv" }]));
  });

  it("deletes without a question and shows the failure of a folder that is not empty", async () => {
    const server = installFakeFileServer({ home: "/srv", paths: { "/srv/a.txt": [1], "/srv/full/inner": [2] } });
    await renderPanel(server);
    fireEvent.contextMenu(row("a.txt"));
    await userEvent.click(screen.getByText("Delete"));
    await waitFor(() => expect(rowNames()).toEqual(["full"]));
    expect(server.sent("sftp_delete")).toEqual([{ connectionId: "c1", path: "/srv/a.txt", isDir: false }]);
    expect(server.sent("shell:dialog.ask")).toEqual([]);

    server.clearSent();
    fireEvent.contextMenu(row("full"));
    await userEvent.click(screen.getByText("Delete"));
    await waitFor(() => expect(errorBar()).toBe("Failed to remove directory: [SFTP(4)] Failure"));
    expect(rowNames()).toEqual(["full"]);
    expect(server.sent("sftp_list_dir")).toEqual([]);
  });
});

describe("FileExplorerPanel: rename and new folder", () => {
  const startRename = async (name: string) => {
    fireEvent.contextMenu(row(name));
    await userEvent.click(screen.getByText("Rename"));
    return screen.getByDisplayValue(name);
  };

  it.each([
    { typed: "  b.txt  {Enter}", home: "/srv", sent: "/srv/b.txt" },
    { typed: "b.txt{Enter}", home: "/", sent: "/b.txt" },
  ])("in $home, $typed renames to $sent", async ({ typed, home, sent }) => {
    const server = installFakeFileServer({ home, paths: { [`${home === "/" ? "" : home}/a.txt`]: [1] } });
    await renderPanel(server);
    const input = await startRename("a.txt");
    expect(input).toHaveFocus();
    await userEvent.clear(input);
    await userEvent.type(input, typed);
    await waitFor(() => expect(rowNames()).toContain("b.txt"));
    expect(server.sent("sftp_rename")).toEqual([{ connectionId: "c1", oldPath: `${home === "/" ? "" : home}/a.txt`, newPath: sent }]);
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("commits once when the input is left, also after Enter", async () => {
    const { server } = await renderPanel();
    const input = await startRename("a.txt");
    await userEvent.type(input, "x{Enter}");
    fireEvent.blur(input);
    await userEvent.click(document.querySelector(".fe-path")!);
    await waitFor(() => expect(rowNames()).toContain("a.txtx"));
    expect(server.sent("sftp_rename")).toHaveLength(1);

    const second = await startRename("a.txtx");
    await userEvent.type(second, "y");
    fireEvent.blur(second);
    await waitFor(() => expect(server.sent("sftp_rename")).toHaveLength(2));
    expect(server.sent("sftp_rename")[1].newPath).toBe("/srv/a.txtxy");
  });

  it("sends nothing on Escape, and keeps the input open for a name of blanks only", async () => {
    const { server } = await renderPanel();
    const input = await startRename("a.txt");
    await userEvent.clear(input);
    await userEvent.type(input, "   {Enter}");
    expect(screen.getByRole("textbox")).toBe(input);
    fireEvent.blur(input);
    expect(screen.getByRole("textbox")).toBe(input);
    await userEvent.type(input, "b{Escape}");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(rowNames()).toContain("a.txt");
    expect(server.sent("sftp_rename")).toEqual([]);
  });

  it("keeps clicks inside the rename input away from the row", async () => {
    const { server } = await renderPanel();
    const input = await startRename("www");
    fireEvent.click(input, { ctrlKey: true }); // would deselect the row
    fireEvent.doubleClick(input); // would open the folder
    expect(input.closest(".file-item")).toHaveClass("selected");
    expect(shownPath()).toBe("/srv");
    expect(server.sent("sftp_list_dir")).toHaveLength(1);
    expect(input).toHaveFocus();
  });

  it("closes the rename input and shows the failure when the rename fails", async () => {
    const { server } = await renderPanel();
    server.fail("sftp_rename", "Failed to rename: [SFTP(3)] Permission denied");
    const input = await startRename("a.txt");
    await userEvent.type(input, "2{Enter}");
    await waitFor(() => expect(errorBar()).toBe("Failed to rename: [SFTP(3)] Permission denied"));
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  const startNewFolder = async () => {
    fireEvent.contextMenu(document.querySelector(".file-list")!);
    await userEvent.click(screen.getByText("New Folder"));
    return screen.getByPlaceholderText("New folder");
  };

  it("creates a folder with the name exactly as typed, blanks included, shown first in the list", async () => {
    const { server } = await renderPanel();
    const input = await startNewFolder();
    expect(input).toHaveFocus();
    expect(input.closest(".file-item")).toHaveClass("creating");
    expect(document.querySelector(".file-list")!.firstElementChild).toBe(input.closest(".file-item"));
    await userEvent.type(input, " logs {Enter}");
    await waitFor(() => expect(rowNames()).toContain(" logs "));
    expect(server.sent("sftp_create_dir")).toEqual([{ connectionId: "c1", path: "/srv/ logs " }]);
    expect(screen.queryByPlaceholderText("New folder")).toBeNull();
  });

  it.each([
    { how: "leaving the input", end: async (input: HTMLElement) => void fireEvent.blur(input) },
    { how: "Escape", end: (input: HTMLElement) => userEvent.type(input, "{Escape}") },
  ])("discards the new folder on $how", async ({ end }) => {
    const { server } = await renderPanel();
    const input = await startNewFolder();
    await userEvent.type(input, "logs");
    await act(async () => end(input));
    expect(screen.queryByPlaceholderText("New folder")).toBeNull();
    expect(server.sent("sftp_create_dir")).toEqual([]);
  });

  it("keeps the new-folder row for a name of blanks only, and empties it when opened again", async () => {
    const { server } = await renderPanel();
    let input = await startNewFolder();
    await userEvent.type(input, "  {Enter}");
    expect(screen.getByPlaceholderText("New folder")).toBe(input);
    fireEvent.blur(input);
    input = await startNewFolder();
    expect(input).toHaveValue("");
    expect(server.sent("sftp_create_dir")).toEqual([]);
  });
});

describe("FileExplorerPanel: uploads and downloads", () => {
  const filesToUpload = () => screen.getByLabelText("Files to upload") as HTMLInputElement;

  // The shell runs the picker and holds the chosen files; the web view hears that none were chosen.
  const pick = (server: ReturnType<typeof installFakeFileServer>, given: typeof server.state.given) => {
    server.state.given = given;
    fireEvent(filesToUpload(), new Event("cancel"));
  };

  it("uploads the picked files one at a time, keeps going after a failure and shows it through the one reload", async () => {
    const { server } = await renderPanel();
    server.fail("sftp_upload", "Failed to open remote file: [SFTP(3)] Permission denied", "/srv/two.txt");
    server.clearSent();
    pick(server, [{ name: "one.txt", data: [1, 2] }, { name: "two.txt", data: [3] }, { name: "three.bin", data: [0, 255] }]);

    await waitFor(() => expect(rowNames()).toContain("three.bin"));
    expect(server.commands().map((message) => [message.cmd, message.args.remotePath ?? message.args.path])).toEqual([
      ["shell:drop.take_files", undefined],
      ["sftp_upload", "/srv/one.txt"],
      ["sftp_upload", "/srv/two.txt"],
      ["sftp_upload", "/srv/three.bin"],
      ["sftp_list_dir", "/srv"],
    ]);
    expect(server.nodes.get("/srv/one.txt")?.data).toEqual([1, 2]);
    expect(server.nodes.get("/srv/three.bin")?.data).toEqual([0, 255]);
    expect(rowNames()).not.toContain("two.txt");
    expect(errorBar()).toBe("Failed to open remote file: [SFTP(3)] Permission denied");
    expect(bytesCrossed()).toEqual([]);
  });

  it("uploads nothing and reloads nothing when the picker is cancelled", async () => {
    const { server } = await renderPanel();
    server.clearSent();
    pick(server, []);
    await waitFor(() => expect(server.sent("shell:drop.take_files")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(server.commands().map((message) => message.cmd)).toEqual(["shell:drop.take_files"]);
  });

  it("gives a picked folder, named pipe or unreadable file its own text and uploads the rest", async () => {
    const { server } = await renderPanel();
    const pipe = "Cannot upload fifo: it is a named pipe; only regular files can be uploaded";
    pick(server, [{ name: "first.txt", data: [1] }, { name: "fifo", error: pipe }, { name: "photos", folder: true }, { name: "last.txt", data: [] }]);
    await waitFor(() => expect(rowNames()).toContain("last.txt"));
    expect(server.sent("sftp_upload").map((args) => args.remotePath)).toEqual(["/srv/first.txt", "/srv/last.txt"]);
    expect(errorBar()).toBe("Cannot upload photos: folders cannot be uploaded, only files");
    expect(server.nodes.get("/srv/last.txt")?.data).toEqual([]);
  });

  it("the toolbar button and Upload Files open the picker", async () => {
    await renderPanel();
    const click = vi.spyOn(filesToUpload(), "click").mockImplementation(() => undefined);
    await userEvent.click(screen.getByTitle("Upload"));
    fireEvent.contextMenu(document.querySelector(".file-list")!);
    await userEvent.click(screen.getByText("Upload Files"));
    expect(click).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("a failure of the closing reload replaces the upload's failure", async () => {
    const { server } = await renderPanel();
    server.fail("sftp_upload", "Failed to write remote file");
    server.fail("sftp_list_dir", "Connection not found");
    pick(server, [{ name: "one.txt", data: [1] }]);
    await waitFor(() => expect(errorBar()).toBe("Connection not found"));
  });

  const drag = () => ({ dataTransfer: { dropEffect: "none" } });

  // The messages that carried bytes between the page and the shell, either way.
  const bytesCrossed = () =>
    vi
      .mocked(window.webkit!.messageHandlers!.ipc!.postMessage)
      .mock.calls.map(([message]) => message)
      .filter((message) => typeof message === "object" && ("take" in message || "append" in message));

  it("shows the overlay while something is dragged over the explorer, across its inner elements", async () => {
    await renderPanel();
    const explorer = document.querySelector(".file-explorer")!;
    const entering = drag();
    fireEvent.dragEnter(explorer, entering);
    expect(entering.dataTransfer.dropEffect).toBe("copy"); // the web view delivers the drop only then
    fireEvent.dragEnter(row("a.txt"), drag());
    fireEvent.dragLeave(explorer);
    expect(screen.getByText("Drop files here to upload")).toBeInTheDocument();
    expect(explorer).toHaveClass("dragging");
    const over = drag();
    expect(fireEvent.dragOver(row("a.txt"), over)).toBe(false);
    expect(over.dataTransfer.dropEffect).toBe("copy");
    fireEvent.dragLeave(row("a.txt"));
    expect(screen.queryByText("Drop files here to upload")).toBeNull();
    expect(explorer).not.toHaveClass("dragging");
  });

  it("uploads the dropped files and gives a dropped folder and an unreadable file each its own failure text", async () => {
    const { server } = await renderPanel();
    const explorer = document.querySelector(".file-explorer")!;
    const unreadable = "Failed to open file “/home/me/secret.txt”: Permission denied";
    const cases = [
      { dropped: { name: "photos", folder: true }, text: "Cannot upload photos: folders cannot be uploaded, only files" },
      { dropped: { name: "secret.txt", error: unreadable }, text: unreadable },
    ];
    for (const { dropped, text } of cases) {
      server.state.given = [{ name: "first.txt", data: [1] }, dropped, { name: "last.txt", data: [2, 3] }];
      server.clearSent();
      fireEvent.dragEnter(explorer, drag());
      expect(fireEvent.drop(explorer, drag())).toBe(false);
      expect(explorer).not.toHaveClass("dragging");
      await waitFor(() => expect(server.sent("sftp_list_dir")).toHaveLength(1));
      expect(server.sent("sftp_upload").map((args) => args.remotePath)).toEqual(["/srv/first.txt", "/srv/last.txt"]);
      await waitFor(() => expect(errorBar()).toBe(text));
    }
    expect(server.nodes.get("/srv/last.txt")?.data).toEqual([2, 3]);
    expect(bytesCrossed()).toEqual([]);
  });

  it("downloads to the path chosen in the save dialog, and sends nothing more when it is cancelled", async () => {
    const { server } = await renderPanel();
    fireEvent.contextMenu(row("big.bin"));
    await userEvent.click(screen.getByText("Download"));
    await waitFor(() => expect(server.sent("shell:dialog.save")).toHaveLength(1));
    expect(server.sent("shell:dialog.save")[0]).toEqual({ title: "Save file", defaultPath: "big.bin" });
    expect(server.sent("sftp_download")).toEqual([]);
    expect(errorBar()).toBeNull();

    server.state.savePath = "/home/me/saved.bin";
    server.clearSent();
    fireEvent.contextMenu(row("big.bin"));
    await userEvent.click(screen.getByText("Download"));
    await waitFor(() => expect(server.state.written.get("/home/me/saved.bin")).toEqual(Array(1536).fill(7)));
    expect(server.sent("sftp_list_dir")).toEqual([]);
    expect(errorBar()).toBeNull();
    expect(bytesCrossed()).toEqual([]);
  });

  it("refuses a download larger than the machine can hold before a byte moves", async () => {
    const { server } = await renderPanel();
    server.nodes.set("/srv/disk.img", { isDir: false, data: [], listedSize: 2 * FAKE_MEMORY });
    await userEvent.click(screen.getByRole("button", { name: "Reload" }));
    server.state.savePath = "/home/me/disk.img";
    server.clearSent();
    fireEvent.contextMenu(await screen.findByText("disk.img"));
    await userEvent.click(screen.getByText("Download"));
    await waitFor(() =>
      expect(errorBar()).toBe("Not enough memory for the transfer: it needs 16000 MB and the machine has 8000 MB free"),
    );
    expect(server.sent("sftp_download")).toEqual([]);
    expect(server.state.written.size).toBe(0);
  });

  it("writes nothing when the download fails, and shows a refused write", async () => {
    const { server } = await renderPanel();
    server.state.savePath = "/home/me/a.txt";
    server.fail("sftp_download", "Failed to open remote file: [SFTP(2)] No such file", "/srv/a.txt");
    fireEvent.contextMenu(row("a.txt"));
    await userEvent.click(screen.getByText("Download"));
    await waitFor(() => expect(errorBar()).toBe("Failed to open remote file: [SFTP(2)] No such file"));
    expect(server.state.written.size).toBe(0);

    server.fail("shell:fs.write_file", "shell:fs.write_file not allowed: the path was not chosen in the save dialog");
    fireEvent.contextMenu(row("big.bin"));
    await userEvent.click(screen.getByText("Download"));
    await waitFor(() => expect(errorBar()).toBe("shell:fs.write_file not allowed: the path was not chosen in the save dialog"));
  });
});
