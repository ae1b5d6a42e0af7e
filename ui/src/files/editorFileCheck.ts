// What the code editor takes, checked from the file's listed entry before the file is read: a
// regular file (or a link, which the listing does not follow) no larger than the editor can work with.
import type { FileEntry } from "./fileCommands";
import { formatFileSize } from "./fileHelpers";

/**
 * Monaco's TextModel.LARGE_FILE_HEAP_OPERATION_THRESHOLD: above this many characters a model
 * refuses to hand out its whole text, which the editor needs on every change.
 */
export const MONACO_HEAP_OPERATION_CHARACTERS = 256 * 1024 * 1024;

/** A binary file shows as base64 text, four characters for every three bytes. */
export const EDITOR_MAX_FILE_BYTES = (MONACO_HEAP_OPERATION_CHARACTERS / 4) * 3;

const FILE_TYPE_MASK = 0o170000;
const REGULAR_FILE = 0o100000;
const SYMBOLIC_LINK = 0o120000;

export const notRegularText = (name: string) => `Failed to read file: ${name} is not a regular file`;

export const tooLargeText = (name: string, size: number) =>
  `Failed to read file: ${name} is too large for the editor (${formatFileSize(size)}; it opens files of up to ${formatFileSize(EDITOR_MAX_FILE_BYTES)})`;

/**
 * Refuses, with the text, a file that its folder lists as something other than a regular file
 * (a device, a named pipe) or as larger than the editor takes.
 */
export function refuseUnfitForEditor(entry: FileEntry): void {
  const type = (entry.permissions ?? REGULAR_FILE) & FILE_TYPE_MASK;
  if (type !== REGULAR_FILE && type !== SYMBOLIC_LINK) {
    throw notRegularText(entry.name);
  }
  if (entry.size > EDITOR_MAX_FILE_BYTES) {
    throw tooLargeText(entry.name, entry.size);
  }
}
