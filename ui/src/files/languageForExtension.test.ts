import { describe, expect, it } from "vitest";
import { getFileExtension } from "./fileHelpers";
import { languageForExtension } from "./languageForExtension";

const languageOfPath = (path: string) => languageForExtension(getFileExtension(path.slice(path.lastIndexOf("/") + 1)));

describe("the editor's language for a remote path", () => {
  it.each([
    ["/etc/nginx/nginx.conf", "ini"],
    ["/srv/web/src/App.TSX", "typescript"],
    ["/home/me/.env", "shell"],
    ["/home/me/.bashrc", "plaintext"],
    ["/home/me/.gitignore", "plaintext"],
    ["/srv/app/Dockerfile", "plaintext"],
    ["/srv/app/Makefile", "plaintext"],
    ["/srv/app/build.dockerfile", "dockerfile"],
    ["/srv/app/rules.makefile", "makefile"],
    ["/srv/app/", "plaintext"],
    ["/srv/app.d/notes", "plaintext"],
    ["/srv/notes.", "plaintext"],
    ["/srv/archive.tar.GZ", "plaintext"],
    ["/srv/odd.constructor", "plaintext"],
    ["/srv/odd.__proto__", "plaintext"],
  ])("%s opens as %s", (path, language) => {
    expect(languageOfPath(path)).toBe(language);
  });
});

describe("languageForExtension", () => {
  const table: Record<string, string[]> = {
    javascript: ["js", "jsx"],
    typescript: ["ts", "tsx"],
    python: ["py"],
    ruby: ["rb"],
    php: ["php"],
    java: ["java"],
    c: ["c", "h"],
    cpp: ["cpp", "hpp"],
    csharp: ["cs"],
    go: ["go"],
    rust: ["rs"],
    swift: ["swift"],
    kotlin: ["kt"],
    scala: ["scala"],
    r: ["r"],
    sql: ["sql"],
    html: ["html", "htm"],
    css: ["css"],
    scss: ["scss", "sass"],
    less: ["less"],
    json: ["json"],
    xml: ["xml"],
    yaml: ["yaml", "yml"],
    markdown: ["md", "markdown"],
    shell: ["sh", "bash", "zsh", "fish", "env"],
    powershell: ["ps1"],
    dockerfile: ["dockerfile"],
    makefile: ["makefile"],
    toml: ["toml"],
    ini: ["ini", "conf", "cfg"],
    plaintext: ["gitignore", "txt", "log"],
  };
  const cases = Object.entries(table).flatMap(([language, extensions]) => extensions.map((e) => [e, language]));

  it("knows exactly the 47 extensions", () => {
    expect(cases).toHaveLength(47);
  });

  it.each(cases)("%s gives %s", (extension, language) => {
    expect(languageForExtension(extension)).toBe(language);
  });

  it.each(["", "JS", "mjs", "yamll", "hasOwnProperty"])("%j gives plaintext", (extension) => {
    expect(languageForExtension(extension)).toBe("plaintext");
  });
});
