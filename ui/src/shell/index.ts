// The page-side interface of the native window shell.
//
// Commands: JSON.stringify({cmd, args}) goes to window.webkit.messageHandlers.ipc (a byte argument
// as the handle of bytes held in the shell, a Uint8Array sent ahead in base64 pieces), whose
// promise resolves to the answer's JSON text (or, for bytes, the handle they are held under) or
// rejects with the failure.
// Events: the shell dispatches CustomEvent("termwick-shell-event") on window with
// detail {name, payload}, payload being the JSON text of the event's payload, or {name, bytes}
// with bytes in base64; a listener's promise, left in detail.written, tells the shell when the
// bytes are written.
import { installEventDispatch } from "./events";
import { installPageBehaviour } from "./pageBehaviour";

export { invoke } from "./ipc";
export { listen, receiveBytesEvents } from "./events";
export { ShellBytes, ensureRoomFor, holdInShell, toBytes } from "./bytesMessage";
export { appWindow, listWindows, createWindow } from "./window";
export type { CreatedWindow, WindowOptions } from "./window";
export { dialog } from "./dialog";
export type { SaveDialogOptions } from "./dialog";
export { writeFile, openUrl } from "./files";
export { takeGivenFiles } from "./givenFiles";
export type { GivenFile } from "./givenFiles";
export { DRAG_REGION_ATTRIBUTE } from "./pageBehaviour";

installEventDispatch();
installPageBehaviour();
