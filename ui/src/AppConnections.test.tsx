import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { EDITOR_MAX_FILE_BYTES } from "./files/editorFileCheck";
import { installTerminalEnvironment } from "./test/fakeBrowser";
import { emitShellEvent, installCommandAnswers, sentCommands } from "./test/fakeShell";
import { savedWebServer } from "./test/savedServerFixture";
import type { SavedServer } from "./servers/savedServers";

let connectionCount = 0;
let postMessage: ReturnType<typeof installCommandAnswers>;
const answers: Record<string, (args: Record<string, unknown>) => unknown> = {};

beforeEach(() => {
  installTerminalEnvironment();
  for (const name of Object.keys(answers)) delete answers[name];
  answers.ssh_connect = () => `conn-${++connectionCount}`;
  answers.sftp_get_home = () => "/home/user";
  answers.sftp_list_dir = (args) => (args.path === "/home/user" ? [{ name: "notes.txt", path: "/home/user/notes.txt", is_dir: false, size: 5, modified: null, permissions: null }] : []);
  postMessage = installCommandAnswers(answers);
});

afterEach(() => {
  localStorage.clear();
  delete window.webkit;
});

const commandNames = () => sentCommands(postMessage).map((sent) => sent.cmd);
const commandsNamed = (cmd: string) => sentCommands(postMessage).filter((sent) => sent.cmd === cmd);
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const tabTitles = () => screen.queryAllByRole("tab").map((tab) => tab.querySelector(".tab-title")!.textContent);
const activeTabTitle = () =>
  screen
    .queryAllByRole("tab")
    .find((tab) => tab.getAttribute("aria-selected") === "true")
    ?.querySelector(".tab-title")?.textContent ?? null;

// The dialog's own typing is its test's matter; here the fields are filled at once.
async function connect(user: ReturnType<typeof userEvent.setup>, username: string, options: { save?: boolean; name?: string } = {}) {
  await user.click(screen.getAllByRole("button", { name: "New Connection" })[0]);
  const fill = (field: HTMLElement, value: string) => fireEvent.change(field, { target: { value } });
  fill(screen.getByLabelText("Host"), "host.example.com");
  fill(screen.getByLabelText("Username"), username);
  fill(screen.getByLabelText("Password"), "secret-pw");
  if (options.save === false) await user.click(screen.getByRole("checkbox", { name: "Save this server" }));
  if (options.name) fill(screen.getByPlaceholderText("Server Name"), options.name);
  await user.click(screen.getByRole("button", { name: "Connect" }));
  await settle();
}

describe("App connect sequence", () => {
  it("connects, opens the file session with the same values, then shows the tab", async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    expect(screen.getByRole("heading", { name: "Termwick" })).toBeInTheDocument();
    await connect(user, "alice", { name: " Box " });

    expect(commandNames().slice(0, 2)).toEqual(["ssh_connect", "sftp_connect"]);
    const [sshArgs, sftpArgs] = [commandsNamed("ssh_connect")[0].args, commandsNamed("sftp_connect")[0].args];
    expect(sftpArgs).toEqual({ connectionId: "conn-" + connectionCount, ...sshArgs });
    expect(tabTitles()).toEqual(["alice@host.example.com"]);
    expect(activeTabTitle()).toBe("alice@host.example.com");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(screen.queryByText("A modern SSH terminal client")).not.toBeInTheDocument();
    expect(screen.getByText("Box")).toBeInTheDocument();
    expect(localStorage.getItem("termwick-servers")).not.toContain("secret-pw");
    expect(screen.getByTitle("Toggle File Explorer")).toBeInTheDocument();
  });

  it("shows what the server sent before the tab existed", async () => {
    answers.ssh_connect = () => {
      const id = `conn-${++connectionCount}`;
      // The reader starts emitting as soon as the connection exists.
      setTimeout(() => emitShellEvent(`ssh-data-${id}`, JSON.stringify(Array.from(new TextEncoder().encode("Welcome!\r\n$ ")))));
      return id;
    };
    answers.sftp_connect = () => new Promise((resolve) => setTimeout(resolve, 20));
    const user = userEvent.setup({ delay: null });
    const { container } = render(<App />);
    await connect(user, "bob", { save: false });
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    expect(container.querySelector(".xterm-rows")?.textContent).toContain("Welcome!");
  });

  it("keeps the dialog with the failure and every typed value when ssh_connect fails", async () => {
    answers.ssh_connect = () => {
      throw "Authentication failed";
    };
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "carol");
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("Authentication failed")).toBeInTheDocument();
    expect(screen.getByLabelText("Password")).toHaveValue("secret-pw");
    expect(screen.getByLabelText("Password")).toBeEnabled();
    expect(commandNames()).toEqual(["ssh_connect"]);
    expect(tabTitles()).toEqual([]);
    expect(localStorage.getItem("termwick-servers")).toBeNull();
  });

  it("opens the tab without the explorer buttons when the file session fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    answers.sftp_connect = () => {
      throw "Failed to start SFTP";
    };
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "dave", { save: false });
    expect(tabTitles()).toEqual(["dave@host.example.com"]);
    expect(warn).toHaveBeenCalledWith("SFTP connection failed:", "Failed to start SFTP");
    expect(screen.queryByTitle("Toggle File Explorer")).not.toBeInTheDocument();
  });

  it("connects from a saved server: no new entry, lastConnected set, the list read again", async () => {
    localStorage.setItem("termwick-servers", JSON.stringify([savedWebServer]));
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await user.click(screen.getByText("web"));
    expect(screen.getByRole("heading", { name: "Edit Connection" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Connect" }));
    await settle();
    const stored = JSON.parse(localStorage.getItem("termwick-servers")!) as SavedServer[];
    expect(stored).toHaveLength(1);
    expect(Object.keys(stored[0]).at(-1)).toBe("lastConnected");
    expect(screen.getAllByRole("listitem")).toHaveLength(1);
  });

  it("deletes a saved server from storage and from the sidebar without asking", async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "erin");
    const row = screen.getByRole("listitem");
    fireEvent.mouseEnter(row);
    await user.click(within(row).getByTitle("Delete"));
    expect(screen.queryByRole("listitem")).not.toBeInTheDocument();
    expect(localStorage.getItem("termwick-servers")).toBe("[]");
  });
});

describe("App tabs", () => {
  async function openThreeTabsWithBActive(user: ReturnType<typeof userEvent.setup>) {
    render(<App />);
    for (const name of ["a", "b", "c"]) await connect(user, name, { save: false });
    await user.click(screen.getByText("b@host.example.com"));
  }
  const closeTab = async (user: ReturnType<typeof userEvent.setup>, title: string) => {
    const tab = screen.getAllByRole("tab").find((element) => element.textContent?.startsWith(title))!;
    await user.click(within(tab).getByTitle("Close"));
    await settle();
  };

  it.each([
    ["the active B makes C, the last, active", "b", ["a", "c"], "c"],
    ["an inactive A leaves B active", "a", ["b", "c"], "b"],
    ["the last tab C leaves B active", "c", ["a", "b"], "b"],
  ])("closing %s", async (_case, closed, remaining, active) => {
    const user = userEvent.setup({ delay: null });
    await openThreeTabsWithBActive(user);
    await closeTab(user, `${closed}@`);
    expect(tabTitles()).toEqual(remaining.map((name) => `${name}@host.example.com`));
    expect(activeTabTitle()).toBe(`${active}@host.example.com`);
    expect(commandsNamed("ssh_disconnect")).toHaveLength(1);
  });

  it("closing the only tab shows the welcome screen, also when the disconnect fails", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    answers.ssh_disconnect = () => {
      throw "Connection not found";
    };
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "solo", { save: false });
    await user.click(screen.getByTitle("Toggle File Explorer"));
    await closeTab(user, "solo@");
    expect(consoleError).toHaveBeenCalledWith("Disconnect error:", "Connection not found");
    expect(tabTitles()).toEqual([]);
    expect(screen.getByText("A modern SSH terminal client")).toBeInTheDocument();
    expect(document.querySelector(".file-explorer-panel")).toBeNull();
  });

  it("dims a tab whose connection closed and leaves the other", async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "one", { save: false });
    await connect(user, "two", { save: false });
    emitShellEvent(`ssh-closed-conn-${connectionCount - 1}`, "null");
    await settle();
    expect(screen.getAllByRole("tab").map((tab) => tab.className)).toEqual(["tab disconnected", "tab active"]);
  });
});

describe("App file explorer", () => {
  it("switches the explorer column for the active tab", async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "fay", { save: false });
    const toggle = screen.getByTitle("Toggle File Explorer");
    await user.click(toggle);
    expect(toggle).toHaveClass("toolbar-btn active");
    expect(document.querySelector(".workspace > .file-explorer-panel")).not.toBeNull();
    expect(await screen.findByText("notes.txt")).toBeInTheDocument();
    expect(commandsNamed("sftp_list_dir").map((sent) => sent.args)).toEqual([{ connectionId: `conn-${connectionCount}`, path: "/home/user" }]);
    await user.click(toggle);
    expect(document.querySelector(".file-explorer-panel")).toBeNull();
  });

  it("shows a file opened from the explorer in the editor, and the explorer again once it is closed", async () => {
    answers.sftp_read_file = () => ({ path: "/home/user/notes.txt", content: "hello", is_binary: false });
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "hal", { save: false });
    await user.click(screen.getByTitle("Toggle File Explorer"));
    await user.dblClick(await screen.findByText("notes.txt"));
    const editor = (await screen.findByText("/home/user/notes.txt")).closest(".file-editor") as HTMLElement;
    expect(commandsNamed("sftp_read_file").map((sent) => sent.args)).toEqual([
      { connectionId: `conn-${connectionCount}`, path: "/home/user/notes.txt", maxBytes: EDITOR_MAX_FILE_BYTES },
    ]);
    expect(commandsNamed("sftp_list_dir")).toHaveLength(1); // the explorer's own
    await user.click(within(editor).getByTitle("Close"));
    expect(await screen.findByText("notes.txt")).toBeInTheDocument();
    expect(screen.queryByText("/home/user/notes.txt")).toBeNull();
  });

  it("refuses a file as its own connection listed it, and reads that path through another tab's", async () => {
    answers.sftp_read_file = () => ({ path: "/home/user/notes.txt", content: "hello", is_binary: false });
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "one", { save: false });
    const first = `conn-${connectionCount}`;
    await connect(user, "two", { save: false });
    // On the second tab's server the path is a named pipe.
    const regular = answers.sftp_list_dir;
    answers.sftp_list_dir = (args) =>
      args.connectionId === first ? regular(args) : [{ name: "notes.txt", path: "/home/user/notes.txt", is_dir: false, size: 0, modified: null, permissions: 0o10644 }];
    await user.click(screen.getByTitle("Toggle File Explorer"));
    await user.dblClick(await screen.findByText("notes.txt"));
    expect(await screen.findByText("Failed to read file: notes.txt is not a regular file")).toBeInTheDocument();
    expect(commandsNamed("sftp_read_file")).toEqual([]);

    await user.click(screen.getAllByRole("tab")[0]);
    await waitFor(() =>
      expect(commandsNamed("sftp_read_file").map((sent) => sent.args)).toEqual([
        { connectionId: first, path: "/home/user/notes.txt", maxBytes: EDITOR_MAX_FILE_BYTES },
      ]),
    );
    await waitFor(() => expect(screen.queryByText("Failed to load file")).toBeNull());
    expect(commandsNamed("sftp_list_dir")).toHaveLength(1);
  });

  it("opens one window per connection and focuses it when asked again", async () => {
    let open: string[] = [];
    answers["shell:window.list"] = () => open;
    answers["shell:window.create"] = (args) => void (open = [...open, String(args.label)]);
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "gil", { save: false });
    const id = `conn-${connectionCount}`;
    await user.click(screen.getByTitle("Open File Explorer in Window"));
    await settle();
    await user.click(screen.getByTitle("Open File Explorer in Window"));
    await settle();
    expect(commandsNamed("shell:window.create").map((sent) => sent.args)).toEqual([
      {
        label: `file-explorer-${id}`,
        url: `/fileexplorer.html?connectionId=${encodeURIComponent(id)}`,
        title: "File Explorer - gil@host.example.com",
        width: 700,
        height: 500,
        minWidth: 400,
        minHeight: 300,
        center: true,
        decorations: false,
        resizable: true,
      },
    ]);
    expect(commandsNamed("shell:window.set_focus").map((sent) => sent.args)).toEqual([{ label: `file-explorer-${id}` }]);
  });

  it("logs a refused window creation", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    answers["shell:window.list"] = () => [];
    answers["shell:window.create"] = () => {
      throw "a window with this label exists";
    };
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await connect(user, "hal", { save: false });
    await user.click(screen.getByTitle("Open File Explorer in Window"));
    await settle();
    expect(consoleError).toHaveBeenCalledWith("Failed to create file explorer window:", "a window with this label exists");
  });
});
