// What the code editor takes: a regular file (or a link, which the listing does not follow) no larger
// than the editor can work with, checked from the file's listed entry before the file is read; the
// read itself stops at the same bound, for what the entry cannot tell.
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

/** Both sizes as the listing writes them, or to the byte when that would show them alike. */
function sizesThatDiffer(size: number): [string, string] {
  const shown = [formatFileSize(size), formatFileSize(EDITOR_MAX_FILE_BYTES)];
  if (shown[0] !== shown[1]) {
    return [shown[0], shown[1]];
  }
  const bytes = (count: number) => `${count.toLocaleString("en-US")} bytes`;
  return [bytes(size), bytes(EDITOR_MAX_FILE_BYTES)];
}

/** The refusal of a file larger than the editor takes; without a size, one that the read found so. */
export function tooLargeText(name: string, size?: number): string {
  const [shown, most] =
    size === undefined ? [`more than ${formatFileSize(EDITOR_MAX_FILE_BYTES)}`, formatFileSize(EDITOR_MAX_FILE_BYTES)] : sizesThatDiffer(size);
  return `Failed to read file: ${name} is too large for the editor (${shown}; it opens files of up to ${most})`;
}

/** How the read refuses a file that goes on past the most bytes the editor asked for. */
const READ_STOPPED_TEXT = `Failed to read file: the file is larger than ${String(EDITOR_MAX_FILE_BYTES)} bytes`;

/** The read's failure as the editor shows it: its own refusal when the read stopped at its bound. */
export const editorReadFailure = (name: string, failure: string) =>
  failure === READ_STOPPED_TEXT ? tooLargeText(name) : failure;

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
