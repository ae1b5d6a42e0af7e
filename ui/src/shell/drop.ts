import { fetchBytes, pageFailureText } from "./bytesMessage";
import { invoke } from "./ipc";

export interface DroppedFile {
  name: string;
  bytes: Uint8Array;
}

/**
 * The files of the last drop onto this window, with their contents. The web view hands the
 * page's drop event no files; the shell keeps the dropped ones, each handed out once.
 */
export async function takeDroppedFiles(): Promise<DroppedFile[]> {
  // Each file's bytes wait in the shell to be fetched in pieces.
  const files = await invoke<{ name: string; transfer: number; size: number }[]>("shell:drop.take_files");
  const dropped: DroppedFile[] = [];
  for (const file of files) {
    try {
      dropped.push({ name: file.name, bytes: await fetchBytes(file.transfer, file.size) });
    } catch (error) {
      throw pageFailureText(error);
    }
  }
  return dropped;
}
