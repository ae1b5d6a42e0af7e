export const THEME_STORAGE_KEY = "termwick-theme";

/** Absent, empty or "dark" means dark; any other stored value means light. */
export function loadIsDarkTheme(): boolean {
  const stored = localStorage.getItem(THEME_STORAGE_KEY);
  return !stored || stored === "dark";
}

export const themeName = (isDarkTheme: boolean) => (isDarkTheme ? "dark" : "light");

export function applyTheme(isDarkTheme: boolean): void {
  document.documentElement.setAttribute("data-theme", themeName(isDarkTheme));
}

export function saveTheme(isDarkTheme: boolean): void {
  localStorage.setItem(THEME_STORAGE_KEY, themeName(isDarkTheme));
}
