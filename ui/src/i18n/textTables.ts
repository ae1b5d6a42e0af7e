import { englishTexts } from "./englishTexts";
import { ukrainianTexts } from "./ukrainianTexts";
import type { UiTexts } from "./uiTexts";

export type Language = "en" | "uk";

export const textTables: Record<Language, UiTexts> = {
  en: englishTexts,
  uk: ukrainianTexts,
};

export const getTexts = (language: Language): UiTexts => textTables[language];
