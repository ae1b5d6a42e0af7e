import type { Language } from "./textTables";

export const LANGUAGE_STORAGE_KEY = "termwick-language";

/** The stored language, else the web view's preferred one when it is Ukrainian, else English. */
export function loadLanguage(): Language {
  const stored = localStorage.getItem(LANGUAGE_STORAGE_KEY);
  if (stored === "en" || stored === "uk") {
    return stored;
  }
  return navigator.language.toLowerCase().startsWith("uk") ? "uk" : "en";
}

export function saveLanguage(language: Language): void {
  localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
}
