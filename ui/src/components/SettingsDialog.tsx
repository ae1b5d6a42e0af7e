import type { MouseEvent, ReactNode } from "react";
import { DONATE_LABEL, DONATE_URL, TELEGRAM_LABEL, TELEGRAM_URL } from "../config/buildSettings";
import { DEVELOPER_NAME, PRODUCT_NAME, PRODUCT_VERSION } from "../config/product";
import type { Language } from "../i18n/textTables";
import type { UiTexts } from "../i18n/uiTexts";
import { openUrl } from "../shell";
import { CloseIcon, HeartIcon, MoonIcon, PaperPlaneIcon, PromptIcon, SunIcon } from "./icons";

export interface SettingsDialogProps {
  isOpen: boolean;
  onClose: () => void;
  isDarkTheme: boolean;
  onThemeToggle: () => void;
  language: Language;
  onLanguageChange: (language: Language) => void;
  t: UiTexts;
}

function openLink(url: string, errorText: string): void {
  openUrl(url).catch((error: unknown) => console.error(errorText, error));
}

function ToggleButton({ active, onClick, children }: { active: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" className={active ? "settings-toggle-btn active" : "settings-toggle-btn"} onClick={onClick}>
      {children}
    </button>
  );
}

export function SettingsDialog({
  isOpen,
  onClose,
  isDarkTheme,
  onThemeToggle,
  language,
  onLanguageChange,
  t,
}: SettingsDialogProps) {
  if (!isOpen) {
    return null;
  }

  const onOverlayClick = (event: MouseEvent) => {
    if (event.target === event.currentTarget) {
      onClose();
    }
  };

  return (
    <div className="settings-overlay" onClick={onOverlayClick}>
      <div className="settings-dialog" role="dialog" aria-label={t.settingsTitle}>
        <div className="settings-header">
          <h2>{t.settingsTitle}</h2>
          <button type="button" className="settings-close" onClick={onClose}>
            <CloseIcon size={18} />
          </button>
        </div>
        <div className="settings-content">
          <section className="settings-section">
            <h3>{t.appearance}</h3>
            <div className="settings-row">
              <span>{t.theme}</span>
              <div className="settings-toggle-group">
                <ToggleButton active={isDarkTheme} onClick={() => !isDarkTheme && onThemeToggle()}>
                  <MoonIcon size={14} />
                  {t.darkTheme}
                </ToggleButton>
                <ToggleButton active={!isDarkTheme} onClick={() => isDarkTheme && onThemeToggle()}>
                  <SunIcon size={14} />
                  {t.lightTheme}
                </ToggleButton>
              </div>
            </div>
            <div className="settings-row">
              <span>{t.language}</span>
              <div className="settings-toggle-group">
                <ToggleButton active={language === "en"} onClick={() => onLanguageChange("en")}>
                  🇬🇧 English
                </ToggleButton>
                <ToggleButton active={language === "uk"} onClick={() => onLanguageChange("uk")}>
                  🇺🇦 Українська
                </ToggleButton>
              </div>
            </div>
          </section>
          <section className="settings-section">
            <h3>{t.about}</h3>
            <div className="settings-about">
              <div className="about-logo">
                <PromptIcon size={32} />
              </div>
              <div className="about-info">
                <h4>{PRODUCT_NAME}</h4>
                <p className="about-version">
                  {t.version} {PRODUCT_VERSION}
                </p>
              </div>
            </div>
            <div className="settings-developer">
              <span className="developer-label">{t.developer}</span>
              <span className="developer-name">{DEVELOPER_NAME}</span>
            </div>
            <div className="settings-links">
              <button
                type="button"
                className="settings-link-btn telegram"
                onClick={() => openLink(TELEGRAM_URL, "Failed to open Telegram link:")}
              >
                <PaperPlaneIcon size={18} />
                <span>{t.telegram}</span>
                <span className="link-url">{TELEGRAM_LABEL}</span>
              </button>
              <button
                type="button"
                className="settings-link-btn donate"
                onClick={() => openLink(DONATE_URL, "Failed to open donate link:")}
              >
                <HeartIcon size={18} />
                <span>{t.supportProject}</span>
                <span className="link-url">{DONATE_LABEL}</span>
              </button>
            </div>
          </section>
        </div>
      </div>
    </div>
  );
}
