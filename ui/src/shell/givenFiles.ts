import { ShellBytes } from "./bytesMessage";
import { invoke } from "./ipc";

/** A given file with its bytes held in the shell, a given folder, or an item that could not be read. */
export type GivenFile =
  | { name: string; bytes: ShellBytes }
  | { name: string; isFolder: true }
  | { name: string; readError: string };

type GivenAnswer = { name: string; handle?: number; size?: number; folder?: boolean; error?: string };

/**
 * The files the user last gave this window, by dropping them onto it or picking them in its file
 * chooser, in the order given. The shell keeps them, each handed out once, and holds their bytes:
 * the web view's drop event brings no files, and a picked file's input only names them.
 */
export async function takeGivenFiles(): Promise<GivenFile[]> {
  const files = await invoke<GivenAnswer[]>("shell:drop.take_files");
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
