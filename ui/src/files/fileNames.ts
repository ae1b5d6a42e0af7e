// Names taken apart from remote paths.

/** The part of a path after its last "/"; empty when the path ends with "/". */
export const fileNameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/** The text after the name's last ".", in lower case; empty when there is no ".". */
export function getFileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot === -1 ? "" : name.slice(dot + 1).toLowerCase();
}
