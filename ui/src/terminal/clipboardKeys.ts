// The desktop's clipboard keys in a terminal, where Ctrl+C and Ctrl+V belong to the remote program.
import type { Terminal } from "@xterm/xterm";

const isCopyKey = (event: KeyboardEvent) => event.ctrlKey && event.shiftKey && !event.altKey && event.code === "KeyC";

const isPasteKey = (event: KeyboardEvent) =>
  !event.altKey &&
  ((event.ctrlKey && event.shiftKey && event.code === "KeyV") ||
    (event.shiftKey && !event.ctrlKey && event.key === "Insert"));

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

/** A key handler for the terminal: false for the clipboard keys, which it handles on their key press. */
export function handleClipboardKey(event: KeyboardEvent, terminal: Terminal): boolean {
  const copy = isCopyKey(event);
  if (!copy && !isPasteKey(event)) {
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
