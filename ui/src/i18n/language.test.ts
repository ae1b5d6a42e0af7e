import { afterEach, describe, expect, it, vi } from "vitest";
import { LANGUAGE_STORAGE_KEY, loadLanguage, saveLanguage } from "./language";

afterEach(() => {
  localStorage.clear();
});

function preferLanguage(language: string) {
  vi.spyOn(navigator, "language", "get").mockReturnValue(language);
}

describe("loadLanguage", () => {
  it.each([
    { stored: null, preferred: "uk-UA", expected: "uk" },
    { stored: null, preferred: "UK-ua", expected: "uk" },
    { stored: null, preferred: "uk", expected: "uk" },
    { stored: null, preferred: "en-US", expected: "en" },
    { stored: null, preferred: "de", expected: "en" },
    { stored: null, preferred: "ru-UA", expected: "en" },
    { stored: "en", preferred: "uk-UA", expected: "en" },
    { stored: "uk", preferred: "en-US", expected: "uk" },
    { stored: "fr", preferred: "uk-UA", expected: "uk" },
    { stored: "fr", preferred: "en-GB", expected: "en" },
    { stored: "UK", preferred: "en-US", expected: "en" },
    { stored: "", preferred: "uk-UA", expected: "uk" },
  ])("stored $stored, web view $preferred -> $expected", ({ stored, preferred, expected }) => {
    if (stored !== null) {
      localStorage.setItem(LANGUAGE_STORAGE_KEY, stored);
    }
    preferLanguage(preferred);
    expect(loadLanguage()).toBe(expected);
  });

  it("leaves an unknown stored value as it is", () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, "fr");
    loadLanguage();
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("fr");
  });
});

describe("saveLanguage", () => {
  it("stores the code under termwick-language and wins on the next load", () => {
    preferLanguage("en-US");
    saveLanguage("uk");
    expect(localStorage.getItem("termwick-language")).toBe("uk");
    expect(loadLanguage()).toBe("uk");
  });
});
