import { describe, expect, it } from "vitest";
import { childPath, fileIconColor, formatFileSize, getFileExtension, parentPath } from "./fileHelpers";

describe("formatFileSize", () => {
  it.each([
    [0, "0 B"],
    [1, "1 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1280, "1.3 KB"],
    [1536, "1.5 KB"],
    [1126, "1.1 KB"],
    [1048575, "1024 KB"],
    [1048576, "1 MB"],
    [1024 ** 3 * 12, "12 GB"],
    [1024 ** 4, "1 TB"],
    [1024 ** 4 * 1.25, "1.3 TB"],
    [1024 ** 5, "1024 TB"],
    [1024 ** 5 * 3, "3072 TB"],
  ])("%d bytes read %s", (size, text) => {
    expect(formatFileSize(size)).toBe(text);
  });
});

describe("getFileExtension and fileIconColor", () => {
  it.each([
    ["app.JS", "js", "#f7df1e"],
    ["main.ts", "ts", "#3178c6"],
    ["View.TSX", "tsx", "#61dafb"],
    ["docker-compose.yaml", "yaml", "#cb171e"],
    ["archive.tar.gz", "gz", "#6c7086"],
    ["Makefile", "", "#6c7086"],
    ["notes.", "", "#6c7086"],
    [".bashrc", "bashrc", "#6c7086"],
    ["constructor", "", "#6c7086"],
    ["x.constructor", "constructor", "#6c7086"],
  ])("%s has the extension %j and the colour %s", (name, extension, colour) => {
    expect(getFileExtension(name)).toBe(extension);
    expect(fileIconColor(getFileExtension(name))).toBe(colour);
  });
});

describe("remote paths", () => {
  it.each([
    ["/", "logs", "/logs"],
    ["/", "a.txt", "/a.txt"],
    ["/srv", "logs", "/srv/logs"],
    ["/srv", " spaced ", "/srv/ spaced "],
  ])("childPath(%j, %j) is %j", (directory, name, path) => {
    expect(childPath(directory, name)).toBe(path);
  });

  it.each([
    ["/srv", "/"],
    ["/srv/www", "/srv"],
    ["/home/user/a b", "/home/user"],
    ["/", "/"],
  ])("the parent of %j is %j", (path, parent) => {
    expect(parentPath(path)).toBe(parent);
  });
});
