import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DONATE_LABEL, DONATE_URL, TELEGRAM_LABEL, TELEGRAM_URL } from "../config/buildSettings";
import { PRODUCT_VERSION } from "../config/product";
import { englishTexts } from "../i18n/englishTexts";
import type { Language } from "../i18n/textTables";
import { ukrainianTexts } from "../i18n/ukrainianTexts";
import { openUrl } from "../shell";
import { SettingsDialog } from "./SettingsDialog";

vi.mock("../shell", () => ({ openUrl: vi.fn() }));

const openUrlMock = vi.mocked(openUrl);

beforeEach(() => {
  openUrlMock.mockReset().mockResolvedValue(null);
});

function renderDialog({ isOpen = true, isDarkTheme = true, language = "en" as Language, t = englishTexts } = {}) {
  const props = {
    onClose: vi.fn(),
    onThemeToggle: vi.fn(),
    onLanguageChange: vi.fn(),
  };
  const view = render(
    <SettingsDialog isOpen={isOpen} isDarkTheme={isDarkTheme} language={language} t={t} {...props} />,
  );
  return { ...props, container: view.container };
}

const button = (name: string) => screen.getByRole("button", { name: new RegExp(name) });

describe("SettingsDialog", () => {
  it("shows nothing while closed", () => {
    const { container } = renderDialog({ isOpen: false });
    expect(container).toBeEmptyDOMElement();
  });

  it.each([
    { dark: true, pressed: "Dark", toggles: false },
    { dark: true, pressed: "Light", toggles: true },
    { dark: false, pressed: "Light", toggles: false },
    { dark: false, pressed: "Dark", toggles: true },
  ])("theme dark=$dark: pressing $pressed toggles=$toggles", ({ dark, pressed, toggles }) => {
    const { onThemeToggle } = renderDialog({ isDarkTheme: dark });
    expect(button(dark ? "Dark" : "Light")).toHaveClass("settings-toggle-btn", "active");
    expect(button(dark ? "Light" : "Dark")).not.toHaveClass("active");
    fireEvent.click(button(pressed));
    expect(onThemeToggle).toHaveBeenCalledTimes(toggles ? 1 : 0);
  });

  it.each([
    { current: "en", pressed: "🇬🇧 English", code: "en" },
    { current: "en", pressed: "🇺🇦 Українська", code: "uk" },
    { current: "uk", pressed: "🇺🇦 Українська", code: "uk" },
    { current: "uk", pressed: "🇬🇧 English", code: "en" },
  ] as const)("language $current: pressing $pressed calls the change with $code", ({ current, pressed, code }) => {
    const { onLanguageChange } = renderDialog({ language: current });
    expect(screen.getByRole("button", { name: current === "en" ? "🇬🇧 English" : "🇺🇦 Українська" })).toHaveClass("active");
    fireEvent.click(screen.getByRole("button", { name: pressed }));
    expect(onLanguageChange).toHaveBeenCalledExactlyOnceWith(code);
  });

  it("closes by its close button and by a click on the overlay, not inside the box", () => {
    const { onClose, container } = renderDialog();
    fireEvent.click(screen.getByRole("dialog"));
    fireEvent.click(screen.getByText("Appearance"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(container.querySelector(".settings-overlay")!);
    fireEvent.click(container.querySelector(".settings-close")!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("shows the About section with the configured version", () => {
    renderDialog({ t: ukrainianTexts });
    expect(screen.getByText("Termwick")).toBeInTheDocument();
    expect(screen.getByText(`Версія ${PRODUCT_VERSION}`)).toHaveClass("about-version");
    expect(screen.getByText("Розробник")).toHaveClass("developer-label");
    expect(screen.getByText("ORVANE")).toHaveClass("developer-name");
  });

  it.each([
    { label: "Telegram", className: "telegram", url: TELEGRAM_URL, muted: TELEGRAM_LABEL, errorText: "Failed to open Telegram link:" },
    { label: "Support the Project", className: "donate", url: DONATE_URL, muted: DONATE_LABEL, errorText: "Failed to open donate link:" },
  ])("the $label button opens its address and logs a failure", async ({ label, className, url, muted, errorText }) => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    renderDialog();
    const link = button(label);
    expect(link).toHaveClass("settings-link-btn", className);
    expect(link.querySelector(".link-url")?.textContent).toBe(muted);

    fireEvent.click(link);
    expect(openUrlMock).toHaveBeenCalledExactlyOnceWith(url);

    openUrlMock.mockRejectedValueOnce("no browser");
    fireEvent.click(link);
    await vi.waitFor(() => expect(consoleError).toHaveBeenCalledWith(errorText, "no browser"));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });
});
