import { fetchBytes, pageFailureText } from "./bytesMessage";
import { invoke } from "./ipc";

/** A dropped file with its bytes, a dropped folder, or a file that could not be read. */
export type DroppedFile =
  | { name: string; bytes: Uint8Array }
  | { name: string; isFolder: true }
  | { name: string; readError: string };

type DroppedAnswer = { name: string; transfer?: number; size?: number; folder?: boolean; error?: string };

/**
 * The files of the last drop onto this window, with their contents. The web view hands the
 * page's drop event no files; the shell keeps the dropped ones, each handed out once.
 */
export async function takeDroppedFiles(): Promise<DroppedFile[]> {
  // Each readable file's bytes wait in the shell to be fetched in pieces.
  const files = await invoke<DroppedAnswer[]>("shell:drop.take_files");
  const dropped: DroppedFile[] = [];
  for (const file of files) {
    if (file.folder) {
      dropped.push({ name: file.name, isFolder: true });
    } else if (file.error !== undefined) {
      dropped.push({ name: file.name, readError: file.error });
    } else {
      try {
        dropped.push({ name: file.name, bytes: await fetchBytes(file.transfer ?? 0, file.size ?? 0) });
      } catch (error) {
        throw pageFailureText(error);
      }
    }
  }
  return dropped;
}
