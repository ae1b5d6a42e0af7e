// The terminal as the view sets it up: its add-ons, the full reset hook and the link handlers.
import { FitAddon } from "@xterm/addon-fit";
import { Unicode11Addon } from "@xterm/addon-unicode11";
import { WebLinksAddon } from "@xterm/addon-web-links";
import { Terminal } from "@xterm/xterm";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installTerminalEnvironment } from "../test/fakeBrowser";
import { installFakeShell, sentCommands } from "../test/fakeShell";
import { showCursorOnFullReset } from "./fullReset";
import { loadTerminalAddons } from "./terminalAddons";
import { TERMINAL_OPTIONS } from "./terminalOptions";

let postMessage: ReturnType<typeof installFakeShell>;
let terminals: Terminal[] = [];

beforeEach(() => {
  installTerminalEnvironment();
  postMessage = installFakeShell(async () => "null");
});

afterEach(() => {
  terminals.forEach((terminal) => terminal.dispose());
  terminals = [];
  delete window.webkit;
});

function openTerminal() {
  const terminal = new Terminal(TERMINAL_OPTIONS);
  terminals.push(terminal);
  loadTerminalAddons(terminal);
  showCursorOnFullReset(terminal);
  terminal.open(document.body.appendChild(document.createElement("div")));
  return terminal;
}

/** Clicks a marked link with this address, as xterm.js does for the link under the pointer. */
const clickMarkedLink = (terminal: Terminal, address: string) =>
  terminal.options.linkHandler!.activate(new MouseEvent("click"), address, {
    start: { x: 1, y: 1 },
    end: { x: address.length, y: 1 },
  });

const written = (terminal: Terminal, data: string) => new Promise<void>((resolve) => terminal.write(data, resolve));

/**
 * Once the output written so far is parsed, asks the terminal for the cursor's visibility as a
 * program does (DECRQM) and answers whether it is shown.
 */
async function cursorShown(terminal: Terminal): Promise<boolean> {
  await written(terminal, "");
  const replies: string[] = [];
  const listener = terminal.onData((data) => replies.push(data));
  await written(terminal, "\x1b[?25$p");
  listener.dispose();
  expect(replies).toHaveLength(1);
  return replies[0] === "\x1b[?25;1$y";
}

describe("terminal add-ons", () => {
  it("loads fit, web links and Unicode 11 widths, in this order, and uses the Unicode 11 widths", () => {
    const load = vi.spyOn(Terminal.prototype, "loadAddon");
    const terminal = openTerminal();
    const loaded = load.mock.calls.map(([addon]) => addon);
    expect(loaded).toHaveLength(3);
    [FitAddon, WebLinksAddon, Unicode11Addon].forEach((kind, index) => expect(loaded[index]).toBeInstanceOf(kind));
    expect(terminal.unicode.activeVersion).toBe("11");
  });

  it.each([
    ["an emoji", "😀", 2],
    ["a CJK character", "漢", 2],
    ["a Latin letter", "é", 1],
  ])("gives %s the cells the server counts", async (_case, text, width) => {
    const terminal = openTerminal();
    await written(terminal, `${text}|`);
    const line = terminal.buffer.active.getLine(0)!;
    expect(line.getCell(0)!.getWidth()).toBe(width);
    expect(line.getCell(width)!.getChars()).toBe("|");
    expect(terminal.buffer.active.cursorX).toBe(width + 1);
  });
});

describe("a full reset", () => {
  it.each([
    ["shows a cursor hidden before it", ["\x1b[?25l\x1bc"], true],
    ["shows it when the hide came in an earlier piece", ["\x1b[?25l", "\x1bc"], true],
    ["keeps a hide that follows it in the same piece", ["\x1b[?25l\x1bc\x1b[?25l"], false],
    ["keeps a hide that follows it in the next piece", ["\x1bc", "\x1b[?25l"], false],
    ["keeps a hide among other modes after it", ["\x1bc\x1b[?1049;25l"], false],
    ["shows it after a hide, a show and a hide before the last reset", ["\x1b[?25l\x1bc\x1b[?25l\x1bc"], true],
  ])("%s", async (_case, pieces, shown) => {
    const terminal = openTerminal();
    for (const piece of pieces) terminal.write(piece);
    expect(await cursorShown(terminal)).toBe(shown);
  });

  it("still resets the screen and the modes", async () => {
    const terminal = openTerminal();
    await written(terminal, "text\x1b[?2004h\x1b[?25l\x1bc");
    expect(terminal.buffer.active.getLine(0)!.translateToString(true)).toBe("");
    expect(terminal.modes.bracketedPasteMode).toBe(false);
  });
});

describe("links in the output", () => {
  const openedAddresses = () =>
    sentCommands(postMessage)
      .filter((sent) => sent.cmd === "shell:opener.open_url")
      .map((sent) => sent.args.url);
  const questions = () => sentCommands(postMessage).filter((sent) => sent.cmd === "shell:dialog.ask");
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it.each([
    ["an https address", "https://127.0.0.1:9/page?x=1"],
    ["an http address", "http://127.0.0.1:9/"],
    ["an address whose scheme is in capitals", "HTTP://127.0.0.1:9/CAPITALS"],
    ["an https address in capitals", "HTTPS://127.0.0.1:9/"],
  ])("a click on %s opens it with the link opener", async (_case, address) => {
    const register = vi.spyOn(Terminal.prototype, "registerLinkProvider");
    const terminal = openTerminal();
    await written(terminal, `see ${address} now`);
    const [provider] = register.mock.calls.map(([linkProvider]) => linkProvider);
    const links = await new Promise<Parameters<Parameters<typeof provider.provideLinks>[1]>[0]>((resolve) =>
      provider.provideLinks(1, resolve),
    );
    expect(links?.map((link) => link.text)).toEqual([address]);
    links![0].activate(new MouseEvent("click"), links![0].text);
    await settle();
    expect(openedAddresses()).toEqual([address]);
    expect(questions()).toEqual([]);
  });

  it.each([
    ["a yes opens the address", true, ["https://127.0.0.1:9/marked"]],
    ["a no opens nothing", false, []],
  ])("a marked link asks first and awaits the answer: %s", async (_case, answer, opened) => {
    let answerQuestion: (yes: boolean) => void = () => {};
    postMessage = installFakeShell((sent) =>
      sent.cmd === "shell:dialog.ask"
        ? new Promise((resolve) => (answerQuestion = (yes) => resolve(JSON.stringify(yes))))
        : Promise.resolve("null"),
    );
    const terminal = openTerminal();
    clickMarkedLink(terminal, "https://127.0.0.1:9/marked");
    await settle();
    expect(questions().map((sent) => sent.args.message)).toEqual([
      "Do you want to navigate to https://127.0.0.1:9/marked?\n\nWARNING: This link could potentially be dangerous",
    ]);
    expect(openedAddresses()).toEqual([]);
    answerQuestion(answer);
    await settle();
    expect(openedAddresses()).toEqual(opened);
  });

  it.each(["HTTP://127.0.0.1:9/marked", "Https://127.0.0.1:9/marked", "hTtPs://127.0.0.1:9/"])(
    "a marked link whose scheme is not in lower case asks and opens as written: %s",
    async (address) => {
      postMessage = installFakeShell(async (sent) => (sent.cmd === "shell:dialog.ask" ? "true" : "null"));
      const terminal = openTerminal();
      clickMarkedLink(terminal, address);
      await vi.waitFor(() => expect(openedAddresses()).toEqual([address]));
      expect(questions()).toHaveLength(1);
    },
  );

  it.each([
    ["a local file", "file:///etc/passwd"],
    ["a local file in capitals", "FILE:///etc/passwd"],
    ["a script", "JavaScript:alert(1)"],
    ["a scheme that only begins with http", "HTTPX://127.0.0.1:9/"],
    ["a mail address", "mailto:someone@127.0.0.1"],
    ["no address at all", "not a link"],
  ])("%s is refused without the opener and logged", async (_case, address) => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    postMessage = installFakeShell(async () => "true");
    const terminal = openTerminal();
    clickMarkedLink(terminal, address);
    await settle();
    expect(questions()).toEqual([]);
    expect(openedAddresses()).toEqual([]);
    expect(consoleError).toHaveBeenCalledWith("Failed to open link:", `not a web address: ${address}`);
  });

  it.each([
    ["the opener refuses", "shell:opener.open_url"],
    ["the question fails", "shell:dialog.ask"],
  ])("logs when %s", async (_case, failing) => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    postMessage = installFakeShell(async (sent) => {
      if (sent.cmd === failing) throw new Error("refused");
      return sent.cmd === "shell:dialog.ask" ? "true" : "null";
    });
    const terminal = openTerminal();
    clickMarkedLink(terminal, "https://127.0.0.1:9/");
    await vi.waitFor(() => expect(consoleError).toHaveBeenCalledWith("Failed to open link:", expect.anything()));
  });
});
