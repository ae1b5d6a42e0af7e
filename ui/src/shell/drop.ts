import { ShellBytes } from "./bytesMessage";
import { invoke } from "./ipc";

/** A dropped file with its bytes held in the shell, a dropped folder, or an item that could not be read. */
export type DroppedFile =
  | { name: string; bytes: ShellBytes }
  | { name: string; isFolder: true }
  | { name: string; readError: string };

type DroppedAnswer = { name: string; handle?: number; size?: number; folder?: boolean; error?: string };

/**
 * The files of the last drop onto this window. The web view hands the page's drop event no
 * files; the shell keeps the dropped ones, each handed out once, and holds their bytes.
 */
export async function takeDroppedFiles(): Promise<DroppedFile[]> {
  const files = await invoke<DroppedAnswer[]>("shell:drop.take_files");
  return files.map((file) => {
    if (file.folder) {
      return { name: file.name, isFolder: true };
    }
    if (file.error !== undefined) {
      return { name: file.name, readError: file.error };
    }
    return { name: file.name, bytes: new ShellBytes(file.handle ?? 0, file.size ?? 0) };
  });
}
