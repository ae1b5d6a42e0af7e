import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Terminal } from "@xterm/xterm";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { giveElementsLayoutSize, installTerminalEnvironment } from "../test/fakeBrowser";
import { emitShellBytes, emitShellEvent, installFakeShell, sentCommands } from "../test/fakeShell";
import { TerminalView } from "./TerminalView";

let notifyResize: () => void;
let postMessage: ReturnType<typeof installFakeShell>;
let connectionCount = 0;
let connectionId: string;

beforeEach(() => {
  notifyResize = installTerminalEnvironment();
  postMessage = installFakeShell(async () => "null");
  connectionId = `view-${++connectionCount}`;
});

afterEach(() => {
  vi.useRealTimers();
  delete window.webkit;
});

const commands = (cmd: string) => sentCommands(postMessage).filter((sent) => sent.cmd === cmd);
const writes = () => commands("ssh_write").map((sent) => sent.args.data);
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

function showView(props: { isActive?: boolean; onClose?: () => void } = {}) {
  const open = vi.spyOn(Terminal.prototype, "open");
  const onClose = props.onClose ?? vi.fn();
  const view = render(<TerminalView connectionId={connectionId} onClose={onClose} isActive={props.isActive ?? true} />);
  const terminal = open.mock.instances.at(-1) as unknown as Terminal;
  const flush = () => act(() => new Promise<void>((resolve) => terminal.write("", resolve)));
  const screenLine = (row: number) => terminal.buffer.active.getLine(row)?.translateToString(true);
  return { ...view, terminal, onClose, flush, screenLine, input: screen.getByLabelText("Terminal input") };
}

describe("TerminalView input", () => {
  it.each([
    ["é", "é", [[195, 169]]],
    ["plain text, one piece per key", "ls", [[108], [115]]],
  ])("sends %s as UTF-8 bytes", async (_case, keys, expected) => {
    const { input } = showView();
    act(() => input.focus());
    await userEvent.type(input, keys, { skipClick: true, delay: null });
    expect(writes()).toEqual(expected);
  });

  it("keeps Ctrl+C, without Shift, the interrupt", () => {
    const { input } = showView();
    fireEvent.keyDown(input, { key: "c", code: "KeyC", keyCode: 67, ctrlKey: true });
    expect(writes()).toEqual([[3]]);
  });

  it("logs a refused write and keeps going", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeShell(async () => {
      throw new Error("Connection not found");
    });
    const { input } = showView();
    act(() => input.focus());
    await userEvent.type(input, "ab", { skipClick: true, delay: null });
    await settle();
    expect(consoleError.mock.calls.filter(([prefix]) => prefix === "Write error:")).toHaveLength(2);
  });
});

describe("TerminalView paste and copy", () => {
  const clipboard = { readText: vi.fn(), writeText: vi.fn() };
  beforeEach(() => {
    clipboard.readText.mockReset();
    clipboard.writeText.mockReset();
    Object.defineProperty(navigator, "clipboard", { value: clipboard, configurable: true });
    clipboard.readText.mockResolvedValue("echo one\necho two\n");
    clipboard.writeText.mockResolvedValue(undefined);
  });

  it("Ctrl+Shift+V pastes the clipboard as one write", async () => {
    const { input } = showView();
    fireEvent.keyDown(input, { key: "V", code: "KeyV", ctrlKey: true, shiftKey: true });
    await settle();
    expect(writes()).toEqual([Array.from(new TextEncoder().encode("echo one\recho two\r"))]);
  });

  it("Shift+Insert sends nothing itself and leaves the web view its own paste", async () => {
    const { input } = showView();
    expect(fireEvent.keyDown(input, { key: "Insert", code: "Insert", keyCode: 45, shiftKey: true })).toBe(true);
    await settle();
    expect(writes()).toEqual([]);
    expect(clipboard.readText).not.toHaveBeenCalled();
  });

  it("a paste from the context menu arrives as one write", async () => {
    const { input } = showView();
    const paste = new Event("paste", { bubbles: true, cancelable: true });
    Object.assign(paste, { clipboardData: { getData: () => "a\nb" } });
    fireEvent(input, paste);
    await settle();
    expect(writes()).toEqual([[97, 13, 98]]);
  });

  it("Ctrl+Shift+C copies the selection and sends nothing", async () => {
    const { input, terminal, flush } = showView();
    emitShellEvent(`ssh-data-${connectionId}`, JSON.stringify(Array.from(new TextEncoder().encode("héllo"))));
    await flush();
    terminal.selectAll();
    fireEvent.keyDown(input, { key: "C", code: "KeyC", ctrlKey: true, shiftKey: true });
    await settle();
    expect(clipboard.writeText).toHaveBeenCalledWith(expect.stringMatching(/^héllo/));
    expect(writes()).toEqual([]);
  });
});

describe("TerminalView output", () => {
  it("writes each payload to the terminal as the same bytes, undecoded", async () => {
    const write = vi.spyOn(Terminal.prototype, "write");
    showView();
    await settle();
    emitShellEvent(`ssh-data-${connectionId}`, "[27,91,51,49,109,195]");
    const [[data]] = write.mock.calls;
    expect(data).toBeInstanceOf(Uint8Array);
    expect(Array.from(data as Uint8Array)).toEqual([27, 91, 51, 49, 109, 195]);
  });

  it("shows a character whose bytes come in two events once", async () => {
    const { flush, screenLine } = showView();
    await settle();
    emitShellEvent(`ssh-data-${connectionId}`, "[104,195]");
    emitShellEvent(`ssh-data-${connectionId}`, "[169,33]");
    await flush();
    expect(screenLine(0)).toBe("hé!");
  });

  it("holds each piece of output, for the shell, until the terminal has written it", async () => {
    const { screenLine } = showView();
    await settle();
    const piece = emitShellBytes(`ssh-data-${connectionId}`, new TextEncoder().encode("héllo"));
    let shownWhenWritten: string | undefined;
    const written = piece.written!.then(() => (shownWhenWritten = screenLine(0)));
    expect(screenLine(0)).toBe("");
    await act(() => written);
    expect(shownWhenWritten).toBe("héllo");
  });

  it("lets go of output still to be written when the view is removed", async () => {
    const { unmount } = showView();
    await settle();
    const piece = emitShellBytes(`ssh-data-${connectionId}`, new TextEncoder().encode("never shown"));
    unmount();
    await expect(piece.written).resolves.toBeUndefined();
  });

  it("shows output that came before the view existed, in order, before later output", async () => {
    emitShellEvent(`ssh-data-${connectionId}`, JSON.stringify(Array.from(new TextEncoder().encode("Welcome\r\n"))));
    emitShellEvent(`ssh-data-${connectionId}`, JSON.stringify(Array.from(new TextEncoder().encode("$ "))));
    const { flush, screenLine } = showView();
    await settle();
    emitShellEvent(`ssh-data-${connectionId}`, "[108,115]");
    await flush();
    expect([screenLine(0), screenLine(1)]).toEqual(["Welcome", "$ ls"]);
  });

  it("writes the red closing line and calls the newest onClose once", async () => {
    const { flush, screenLine, rerender, terminal } = showView();
    const newest = vi.fn();
    rerender(<TerminalView connectionId={connectionId} onClose={newest} isActive />);
    await settle();
    const write = vi.spyOn(terminal, "write");
    emitShellEvent(`ssh-closed-${connectionId}`, "null");
    await flush();
    expect(write).toHaveBeenCalledWith("\r\n\x1b[31mConnection closed.\x1b[0m\r\n");
    expect(screenLine(1)).toBe("Connection closed.");
    expect(terminal.buffer.active.cursorY).toBe(2);
    expect(newest).toHaveBeenCalledOnce();
  });
});

describe("TerminalView sizing", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    giveElementsLayoutSize();
  });
  const resizes = () => commands("ssh_resize").map((sent) => [sent.args.cols, sent.args.rows]);

  it("fits and resizes after the activation delay, the first fit and every size notice", async () => {
    showView();
    expect(resizes()).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(resizes()).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(resizes()).toHaveLength(2);
    act(() => notifyResize());
    expect(resizes()).toEqual([
      [80, 24],
      [80, 24],
      [80, 24],
    ]);
  });

  it("a hidden view sends no resize; once shown it is fitted and focused", async () => {
    const { rerender, input } = showView({ isActive: false });
    await act(() => vi.advanceTimersByTimeAsync(200));
    act(() => notifyResize());
    expect(resizes()).toEqual([]);

    rerender(<TerminalView connectionId={connectionId} onClose={() => {}} isActive />);
    act(() => notifyResize());
    expect(resizes()).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(resizes()).toHaveLength(2);
    expect(input).toHaveFocus();

    rerender(<TerminalView connectionId={connectionId} onClose={() => {}} isActive={false} />);
    act(() => notifyResize());
    expect(resizes()).toHaveLength(2);
  });

  it("logs a refused resize", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeShell(async () => {
      throw new Error("Connection not found");
    });
    showView();
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(consoleError).toHaveBeenCalledWith("Resize error:", "Connection not found");
  });
});

describe("TerminalView removal", () => {
  it("disposes the terminal and leaves no listener, even one whose registration ends after the removal", async () => {
    const onClose = vi.fn();
    const first = showView({ onClose });
    first.unmount();
    await settle();
    expect(screen.queryByLabelText("Terminal input")).not.toBeInTheDocument();
    emitShellEvent(`ssh-data-${connectionId}`, "[120]");
    emitShellEvent(`ssh-closed-${connectionId}`, "null");
    expect(onClose).not.toHaveBeenCalled();

    // What no listener took is there for the next view of the connection.
    const next = showView();
    await settle();
    await next.flush();
    expect(next.screenLine(0)).toBe("x");
    expect(next.onClose).toHaveBeenCalledOnce();
  });
});
