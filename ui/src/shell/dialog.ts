import { invoke } from "./ipc";

const DEFAULT_TITLE = "Termwick";

export interface SaveDialogOptions {
  title: string;
  defaultPath: string;
}

export const dialog = {
  /** Resolves to the chosen path, or null when the user cancels. */
  save: (options: SaveDialogOptions) =>
    invoke<string | null>("shell:dialog.save", { title: options.title, defaultPath: options.defaultPath }),
  /** Shows a message box; resolves at once, without waiting for the box to close. */
  message: (message: string, title = DEFAULT_TITLE) => invoke<null>("shell:dialog.message", { message, title }),
  ask: (message: string, title = DEFAULT_TITLE) => invoke<boolean>("shell:dialog.ask", { message, title }),
  /** OK or Cancel, with Cancel the default; resolves to true for OK. */
  confirm: (message: string, title = DEFAULT_TITLE) => invoke<boolean>("shell:dialog.confirm", { message, title }),
};
