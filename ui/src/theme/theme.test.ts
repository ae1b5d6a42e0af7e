import { afterEach, describe, expect, it } from "vitest";
import { applyTheme, loadIsDarkTheme, saveTheme, THEME_STORAGE_KEY } from "./theme";

afterEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
});

describe("loadIsDarkTheme", () => {
  it.each([
    { stored: null, dark: true },
    { stored: "", dark: true },
    { stored: "dark", dark: true },
    { stored: "light", dark: false },
    { stored: "Dark", dark: false },
    { stored: "blue", dark: false },
  ])("stored $stored -> dark $dark", ({ stored, dark }) => {
    if (stored !== null) {
      localStorage.setItem(THEME_STORAGE_KEY, stored);
    }
    expect(loadIsDarkTheme()).toBe(dark);
  });
});

describe("applyTheme and saveTheme", () => {
  it.each([
    [true, "dark"],
    [false, "light"],
  ])("dark %s sets and stores %s", (dark, name) => {
    applyTheme(dark);
    saveTheme(dark);
    expect(document.documentElement.getAttribute("data-theme")).toBe(name);
    expect(localStorage.getItem("termwick-theme")).toBe(name);
  });
});
