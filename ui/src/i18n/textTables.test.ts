import { describe, expect, it } from "vitest";
import { englishTexts } from "./englishTexts";
import { getTexts, textTables } from "./textTables";
import { ukrainianTexts } from "./ukrainianTexts";

const KEYS = [
  "switchToLightMode", "switchToDarkMode", "minimize", "maximize", "close",
  "savedServers", "newConnection", "noSavedServers", "addConnectionHint", "settings",
  "delete", "expand", "collapse", "newConnectionTitle", "editConnection",
  "host", "port", "username", "password", "privateKey",
  "authMethod", "saveServer", "serverName", "cancel", "connect",
  "terminal", "closeTab", "toggleFileExplorer", "goBack", "goUp",
  "refresh", "open", "download", "rename", "uploadFiles",
  "newFile", "newFolder", "dragDropHint", "loading", "emptyFolder",
  "save", "loadingFile", "failedToLoadFile", "tryAgain", "unsavedChanges",
  "settingsTitle", "appearance", "language", "theme", "darkTheme",
  "lightTheme", "about", "developer", "telegram", "supportProject",
  "donate", "version",
];

describe("text tables", () => {
  it.each([
    ["en", englishTexts],
    ["uk", ukrainianTexts],
  ] as const)("%s holds exactly the 57 keys in order, none empty", (_language, table) => {
    expect(KEYS).toHaveLength(57);
    expect(Object.keys(table)).toEqual(KEYS);
    for (const text of Object.values(table)) {
      expect(text.trim()).not.toBe("");
    }
  });

  it("maps each language code to its table", () => {
    expect(textTables).toEqual({ en: englishTexts, uk: ukrainianTexts });
    expect(getTexts("en")).toBe(englishTexts);
    expect(getTexts("uk")).toBe(ukrainianTexts);
  });

  it("keeps texts that differ only by table, and the ones that read the same", () => {
    expect(englishTexts.switchToLightMode).toBe("Switch to Light Mode");
    expect(ukrainianTexts.switchToLightMode).toBe("Перемкнути на світлу тему");
    expect(ukrainianTexts.newConnection).toBe("Нове з'єднання");
    expect(englishTexts.closeTab).toBe(englishTexts.close);
    expect(ukrainianTexts.expand).toBe(ukrainianTexts.maximize);
  });
});
