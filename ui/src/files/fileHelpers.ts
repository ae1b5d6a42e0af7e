// Small helpers of the file explorer: sizes, extensions, icon colours and remote paths.

const SIZE_UNITS = ["B", "KB", "MB", "GB", "TB"];

/** A size in bytes as "512 B", "1.5 KB" or "12 MB"; sizes of 1024 TB and more stay in TB. */
export function formatFileSize(size: number): string {
  if (size === 0) {
    return "0 B";
  }
  let unit = 0;
  while (unit < SIZE_UNITS.length - 1 && size >= 1024 ** (unit + 1)) {
    unit += 1;
  }
  // One decimal place, an exact half rounding up; String() drops a trailing ".0".
  const rounded = Math.round((size / 1024 ** unit) * 10) / 10;
  return `${String(rounded)} ${SIZE_UNITS[unit]}`;
}

/** The lower-case text after the last "."; empty when the name has no "." or ends in one. */
export function getFileExtension(name: string): string {
  const parts = name.split(".");
  return parts.length > 1 ? parts[parts.length - 1].toLowerCase() : "";
}

const ICON_COLORS: Record<string, string> = {
  js: "#f7df1e",
  ts: "#3178c6",
  jsx: "#61dafb",
  tsx: "#61dafb",
  py: "#3776ab",
  rb: "#cc342d",
  go: "#00add8",
  rs: "#dea584",
  java: "#ed8b00",
  php: "#777bb4",
  html: "#e34c26",
  css: "#264de4",
  json: "#292929",
  md: "#083fa1",
  sh: "#89e051",
  yml: "#cb171e",
  yaml: "#cb171e",
  sql: "#e38c00",
};

export const DEFAULT_ICON_COLOR = "#6c7086";

/** The outline colour of a file's icon, by its extension. */
export function fileIconColor(extension: string): string {
  return Object.hasOwn(ICON_COLORS, extension) ? ICON_COLORS[extension] : DEFAULT_ICON_COLOR;
}

/** The remote path of an entry called name inside the directory. */
export function childPath(directory: string, name: string): string {
  return directory === "/" ? `/${name}` : `${directory}/${name}`;
}

/** The directory that holds path; "/" is its own parent. */
export function parentPath(path: string): string {
  return path.split("/").slice(0, -1).join("/") || "/";
}
