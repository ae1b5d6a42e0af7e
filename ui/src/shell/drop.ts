import { bytesFromBase64 } from "./bytesMessage";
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
  // Each file's bytes arrive in base64.
  const files = await invoke<{ name: string; data: string }[]>("shell:drop.take_files");
  return files.map((file) => ({ name: file.name, bytes: bytesFromBase64(file.data) }));
}
