import type { MouseEvent } from "react";
import { PRODUCT_NAME } from "../config/product";
import type { UiTexts } from "../i18n/uiTexts";
import { appWindow } from "../shell";
import { dragRegion } from "./dragRegion";
import { CloseIcon, MaximizeIcon, MinimizeIcon, MoonIcon, PromptIcon, SunIcon } from "./icons";

export interface TitleBarProps {
  title?: string;
  isDarkTheme: boolean;
  onThemeToggle: () => void;
  t: UiTexts;
}

function windowAction(action: () => Promise<unknown>, errorText: string) {
  return (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    action().catch((error: unknown) => console.error(errorText, error));
  };
}

const onMinimize = windowAction(() => appWindow.minimize(), "Minimize error:");
const onToggleMaximize = windowAction(() => appWindow.toggleMaximize(), "Maximize error:");
const onClose = windowAction(() => appWindow.close(), "Close error:");

export function TitleBar({ title = PRODUCT_NAME, isDarkTheme, onThemeToggle, t }: TitleBarProps) {
  return (
    <div className="title-bar" {...dragRegion}>
      <div className="title-bar-icon">
        <PromptIcon />
      </div>
      <div className="title-bar-title" {...dragRegion}>
        {title}
      </div>
      <div className="title-bar-buttons">
        <button
          type="button"
          className="title-bar-button theme-toggle"
          title={isDarkTheme ? t.switchToLightMode : t.switchToDarkMode}
          onClick={() => onThemeToggle()}
        >
          {isDarkTheme ? <SunIcon /> : <MoonIcon />}
        </button>
        <button type="button" className="title-bar-button minimize" title={t.minimize} onClick={onMinimize}>
          <MinimizeIcon />
        </button>
        <button type="button" className="title-bar-button maximize" title={t.maximize} onClick={onToggleMaximize}>
          <MaximizeIcon size={14} />
        </button>
        <button type="button" className="title-bar-button close" title={t.close} onClick={onClose}>
          <CloseIcon />
        </button>
      </div>
    </div>
  );
}
