import { invoke } from "./ipc";

/** Actions on the window that shows the page. */
export const appWindow = {
  minimize: () => invoke<null>("shell:window.minimize"),
  toggleMaximize: () => invoke<null>("shell:window.toggle_maximize"),
  close: () => invoke<null>("shell:window.close"),
  startDragging: () => invoke<null>("shell:window.start_dragging"),
  setFocus: (label: string) => invoke<null>("shell:window.set_focus", { label }),
};

export const listWindows = () => invoke<string[]>("shell:window.list");

export interface WindowOptions {
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  decorations: boolean;
  center: boolean;
  resizable: boolean;
}

export interface CreatedWindow {
  label: string;
  /** Reports a refused or failed creation with its failure text. */
  once(event: "error", callback: (error: string) => void): void;
}

export function createWindow(label: string, options: WindowOptions): CreatedWindow {
  const failure = invoke<null>("shell:window.create", { label, ...options }).then(
    () => null,
    (error: unknown) => String(error),
  );
  return {
    label,
    once(_event, callback) {
      void failure.then((error) => {
        if (error !== null) {
          callback(error);
        }
      });
    },
  };
}
