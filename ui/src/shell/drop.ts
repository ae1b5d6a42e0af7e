import { bytesFromBase64 } from "./bytesMessage";
import { invoke } from "./ipc";

/** A dropped file with its bytes, a dropped folder, or a file that could not be read. */
export type DroppedFile =
  | { name: string; bytes: Uint8Array }
  | { name: string; isFolder: true }
  | { name: string; readError: string };

// Each readable file's bytes arrive in base64.
type DroppedAnswer = { name: string; data?: string; folder?: boolean; error?: string };

/**
 * The files of the last drop onto this window, with their contents. The web view hands the
 * page's drop event no files; the shell keeps the dropped ones, each handed out once.
 */
export async function takeDroppedFiles(): Promise<DroppedFile[]> {
  const files = await invoke<DroppedAnswer[]>("shell:drop.take_files");
  return files.map((file): DroppedFile => {
    if (file.folder) {
      return { name: file.name, isFolder: true };
    }
    if (file.error !== undefined) {
      return { name: file.name, readError: file.error };
    }
    return { name: file.name, bytes: bytesFromBase64(file.data ?? "") };
  });
}
