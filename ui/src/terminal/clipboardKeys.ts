// The desktop's clipboard keys in a terminal, where Ctrl+C and Ctrl+V belong to the remote program.
import type { Terminal } from "@xterm/xterm";

const withCtrlShift = (event: KeyboardEvent, code: string) =>
  event.ctrlKey && event.shiftKey && !event.altKey && !event.metaKey && event.code === code;

// Shift+Insert is the web view's own paste key: its paste event reaches the terminal as it is.
const isNativePasteKey = (event: KeyboardEvent) =>
  event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey && event.key === "Insert";

function copySelection(terminal: Terminal): void {
  const selection = terminal.getSelection();
  if (!selection) {
    return;
  }
  // The terminal answers the copy event itself with its selection.
  if (!document.execCommand?.("copy")) {
    navigator.clipboard?.writeText(selection).catch((error: unknown) => console.error("Copy error:", error));
  }
}

function pasteClipboard(terminal: Terminal): void {
  // The terminal takes the paste event itself and sends the text as one piece.
  if (document.execCommand?.("paste")) {
    return;
  }
  navigator.clipboard
    ?.readText()
    .then((text) => text && terminal.paste(text))
    .catch((error: unknown) => console.error("Paste error:", error));
}

/**
 * The terminal's key handler for the clipboard keys: Ctrl+Shift+C copies the selection,
 * Ctrl+Shift+V and Shift+Insert paste; none of them goes to the remote program.
 */
export function handleClipboardKey(event: KeyboardEvent, terminal: Terminal): boolean {
  if (isNativePasteKey(event)) {
    return false;
  }
  const copy = withCtrlShift(event, "KeyC");
  if (!copy && !withCtrlShift(event, "KeyV")) {
    return true;
  }
  if (event.type === "keydown") {
    event.preventDefault();
    if (copy) {
      copySelection(terminal);
    } else {
      pasteClipboard(terminal);
    }
  }
  return false;
}
