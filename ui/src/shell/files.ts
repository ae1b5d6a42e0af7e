import type { ShellBytes } from "./bytesMessage";
import { invoke } from "./ipc";

/**
 * Writes bytes to a local path the user picked in the save dialog: held bytes without crossing,
 * a Uint8Array in base64 pieces, not as JSON numbers.
 */
export const writeFile = (path: string, bytes: Uint8Array | ShellBytes) =>
  invoke<null>("shell:fs.write_file", { path, data: bytes });

/** Opens an address with the system's default handler. */
export const openUrl = (url: string) => invoke<null>("shell:opener.open_url", { url });
