import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DRAG_REGION_ATTRIBUTE } from ".";
import { installFakeShell, sentCommands } from "../test/fakeShell";

let postMessage: ReturnType<typeof installFakeShell>;

beforeEach(() => {
  postMessage = installFakeShell(async ({ cmd }) => (cmd === "shell:dialog.ask" ? "true" : "null"));
});

afterEach(() => {
  document.body.innerHTML = "";
  delete window.webkit;
});

const commands = () => sentCommands(postMessage).map(({ cmd }) => cmd);

describe("drag regions", () => {
  function markedBar() {
    document.body.innerHTML = `<div id="bar" ${DRAG_REGION_ATTRIBUTE}><span id="child">Termwick</span></div>`;
    return { bar: document.getElementById("bar")!, child: document.getElementById("child")! };
  }

  it.each([
    { on: "bar", button: 0, detail: 1, expected: ["shell:window.start_dragging"] },
    { on: "bar", button: 0, detail: 2, expected: ["shell:window.toggle_maximize"] },
    { on: "bar", button: 2, detail: 1, expected: [] },
    { on: "bar", button: 1, detail: 1, expected: [] },
    { on: "child", button: 0, detail: 1, expected: [] },
    { on: "child", button: 0, detail: 2, expected: [] },
  ] as const)("mousedown on $on, button $button, detail $detail", ({ on, button, detail, expected }) => {
    const elements = markedBar();
    elements[on].dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button, detail }));
    expect(commands()).toEqual(expected);
  });

  it("logs a refused drag", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeShell(async () => {
      throw new Error("not permitted");
    });
    markedBar().bar.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 1 }));
    await vi.waitFor(() => expect(consoleError).toHaveBeenCalledWith("Drag error:", "not permitted"));
  });
});

describe("external links", () => {
  interface LinkCase {
    name: string;
    href: string;
    target?: string;
    click?: MouseEventInit;
    cancelledBefore?: boolean;
    opens: boolean;
  }

  const cases: LinkCase[] = [
    { name: "https with target _blank", href: "https://example.com/a", target: "_blank", opens: true },
    { name: "http with Ctrl", href: "http://example.com/", click: { ctrlKey: true }, opens: true },
    { name: "mailto with Shift", href: "mailto:me@example.com", click: { shiftKey: true }, opens: true },
    { name: "tel with target _blank", href: "tel:+380000000", target: "_blank", opens: true },
    { name: "https in the same window", href: "https://example.com/", opens: false },
    { name: "https with Alt", href: "https://example.com/", target: "_blank", click: { altKey: true }, opens: false },
    { name: "https with Meta", href: "https://example.com/", target: "_blank", click: { metaKey: true }, opens: false },
    { name: "middle button", href: "https://example.com/", target: "_blank", click: { button: 1 }, opens: false },
    { name: "already cancelled", href: "https://example.com/", target: "_blank", cancelledBefore: true, opens: false },
    { name: "a page scheme", href: "app://main/index.html", target: "_blank", opens: false },
    { name: "javascript scheme", href: "javascript:void(0)", target: "_blank", opens: false },
    { name: "ftp scheme", href: "ftp://example.com/", target: "_blank", opens: false },
  ];

  it.each(cases)("$name opens externally: $opens", ({ href, target, click, cancelledBefore, opens }) => {
    const link = document.createElement("a");
    link.href = href;
    if (target) link.target = target;
    const icon = document.createElement("span");
    link.append(icon);
    document.body.append(link);
    if (cancelledBefore) link.addEventListener("click", (event) => event.preventDefault());

    const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...click });
    icon.dispatchEvent(event);

    if (opens) {
      expect(sentCommands(postMessage)).toEqual([{ cmd: "shell:opener.open_url", args: { url: link.href } }]);
      expect(event.defaultPrevented).toBe(true);
    } else {
      expect(commands()).toEqual([]);
    }
  });
});

describe("alert and confirm", () => {
  it("alert shows a native message box without waiting", () => {
    expect(window.alert("Saved")).toBeUndefined();
    expect(sentCommands(postMessage)).toEqual([
      { cmd: "shell:dialog.message", args: { message: "Saved", title: "Termwick" } },
    ]);
  });

  it("confirm resolves to the native answer", async () => {
    const answer = window.confirm("Discard changes?") as unknown as Promise<boolean>;
    await expect(answer).resolves.toBe(true);
    expect(sentCommands(postMessage)).toEqual([
      { cmd: "shell:dialog.ask", args: { message: "Discard changes?", title: "Termwick" } },
    ]);
  });
});
