import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeFileServer } from "../test/fakeFileServer";
import { installFakeShell, sentCommands } from "../test/fakeShell";
import { FileExplorerWindow, connectionIdFromQuery } from "./FileExplorerWindow";

afterEach(() => {
  delete window.webkit;
  window.history.replaceState(null, "", "/");
});

const openPage = (search: string) => {
  window.history.replaceState(null, "", `/fileexplorer.html${search}`);
  return render(<FileExplorerWindow />);
};

const title = () => document.querySelector(".few-title")?.textContent;
const row = (name: string) => screen.getByText(name).closest(".file-item") as HTMLElement;

describe("FileExplorerWindow", () => {
  it.each([
    ["?connectionId=abc", "abc"],
    ["?connectionId=a%20b%2Fc", "a b/c"],
    ["?connectionId=", null],
    ["?other=1", null],
    ["", null],
  ])("reads the connection id of %j as %j", (search, id) => {
    expect(connectionIdFromQuery(search)).toBe(id);
  });

  it.each(["", "?connectionId="])("shows the no-connection view for %j and sends nothing but the close", async (search) => {
    const postMessage = installFakeShell(async () => "null");
    openPage(search);
    expect(screen.getByText("No connection ID provided")).toHaveClass("few-loading");
    expect(title()).toBe("File Explorer");
    const buttons = screen.getAllByRole("button");
    expect(buttons).toHaveLength(1);
    expect(buttons[0]).not.toHaveClass("close-btn");
    expect(sentCommands(postMessage)).toEqual([]);
    await userEvent.click(buttons[0]);
    expect(sentCommands(postMessage)).toEqual([{ cmd: "shell:window.close", args: {} }]);
  });

  it("follows the path in its title and offers no editor", async () => {
    const server = installFakeFileServer({ home: "/home/user", paths: { "/home/user/notes.md": [104, 105] } });
    openPage("?connectionId=c%201");
    await waitFor(() => expect(title()).toBe("File Explorer - /home/user"));
    expect(server.sent("sftp_get_home")).toEqual([{ connectionId: "c 1" }]);
    expect(document.querySelector(".file-explorer")).toHaveClass("few-content");
    expect(screen.getByRole("button", { name: "Close" })).toHaveClass("close-btn");

    fireEvent.doubleClick(row("notes.md"));
    fireEvent.contextMenu(row("notes.md"));
    expect([...document.querySelectorAll(".fe-context-menu button")].map((item) => item.textContent)).toEqual([
      "Download",
      "Rename",
      "Delete",
    ]);
    expect(server.commands().map((message) => message.cmd)).toEqual(["sftp_get_home", "sftp_list_dir"]);

    await userEvent.click(screen.getByRole("button", { name: "Up" }));
    await waitFor(() => expect(title()).toBe("File Explorer - /home"));
  });

  it.each([
    ["Minimize", "shell:window.minimize"],
    ["Close", "shell:window.close"],
  ])("%s asks the shell for %s", async (name, cmd) => {
    const server = installFakeFileServer();
    openPage("?connectionId=c1");
    await waitFor(() => expect(title()).toBe("File Explorer - /home/user"));
    await userEvent.click(screen.getByRole("button", { name }));
    expect(server.commands().at(-1)).toEqual({ cmd, args: {} });
  });
});
