import { useEffect, useState } from "react";
import { SettingsDialog } from "./components/SettingsDialog";
import { TitleBar } from "./components/TitleBar";
import { loadLanguage, saveLanguage } from "./i18n/language";
import { getTexts, type Language } from "./i18n/textTables";
import { applyTheme, loadIsDarkTheme, saveTheme } from "./theme/theme";

/** Root of the main window: holds the theme and the language. */
export function App() {
  const [isDarkTheme, setIsDarkTheme] = useState(loadIsDarkTheme);
  const [language, setLanguage] = useState<Language>(loadLanguage);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const t = getTexts(language);

  useEffect(() => {
    applyTheme(isDarkTheme);
    saveTheme(isDarkTheme);
  }, [isDarkTheme]);

  const toggleTheme = () => setIsDarkTheme((dark) => !dark);
  const changeLanguage = (next: Language) => {
    setLanguage(next);
    saveLanguage(next);
  };

  return (
    <div className="app">
      <TitleBar isDarkTheme={isDarkTheme} onThemeToggle={toggleTheme} t={t} />
      <div className="app-body">
        <aside className="sidebar">
          <div className="sidebar-spacer" />
          <div className="sidebar-footer">
            <button type="button" className="sidebar-settings-btn" onClick={() => setSettingsOpen(true)}>
              {t.settings}
            </button>
          </div>
        </aside>
        <div className="main-content" />
      </div>
      <SettingsDialog
        isOpen={settingsOpen}
        onClose={() => setSettingsOpen(false)}
        isDarkTheme={isDarkTheme}
        onThemeToggle={toggleTheme}
        language={language}
        onLanguageChange={changeLanguage}
        t={t}
      />
    </div>
  );
}
