import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { englishTexts } from "../i18n/englishTexts";
import { ukrainianTexts } from "../i18n/ukrainianTexts";
import { appWindow, DRAG_REGION_ATTRIBUTE } from "../shell";
import { TitleBar } from "./TitleBar";

vi.mock("../shell", () => ({
  DRAG_REGION_ATTRIBUTE: "data-shell-drag-region",
  appWindow: { minimize: vi.fn(), toggleMaximize: vi.fn(), close: vi.fn() },
}));

const actions = vi.mocked(appWindow);

beforeEach(() => {
  for (const action of [actions.minimize, actions.toggleMaximize, actions.close]) {
    action.mockReset().mockResolvedValue(null);
  }
});

function renderBar(isDarkTheme = true, t = englishTexts) {
  const onThemeToggle = vi.fn();
  const view = render(<TitleBar isDarkTheme={isDarkTheme} onThemeToggle={onThemeToggle} t={t} />);
  return { onThemeToggle, container: view.container };
}

describe("TitleBar", () => {
  it("shows the product name by default, and a given title", () => {
    renderBar();
    expect(screen.getByText("Termwick")).toHaveClass("title-bar-title");
    render(<TitleBar title="Other" isDarkTheme onThemeToggle={() => {}} t={englishTexts} />);
    expect(screen.getByText("Other")).toBeInTheDocument();
  });

  it("marks only the bar and the title as drag regions", () => {
    const { container } = renderBar();
    const marked = [...container.querySelectorAll(`[${DRAG_REGION_ATTRIBUTE}]`)].map((element) => element.className);
    expect(marked).toEqual(["title-bar", "title-bar-title"]);
  });

  it.each([
    { dark: true, t: englishTexts, tooltip: "Switch to Light Mode", icon: "circle" },
    { dark: false, t: englishTexts, tooltip: "Switch to Dark Mode", icon: "path" },
    { dark: true, t: ukrainianTexts, tooltip: "Перемкнути на світлу тему", icon: "circle" },
  ])("theme switch in dark=$dark reads $tooltip", ({ dark, t, tooltip, icon }) => {
    const { onThemeToggle } = renderBar(dark, t);
    const button = screen.getByTitle(tooltip);
    expect(button).toHaveClass("title-bar-button", "theme-toggle");
    // The sun is the only icon with a circle.
    expect(button.querySelector("svg")?.firstElementChild?.tagName).toBe(icon);
    fireEvent.click(button);
    expect(onThemeToggle).toHaveBeenCalledTimes(1);
    expect(onThemeToggle).toHaveBeenCalledWith();
  });

  const windowButtons = [
    { tooltip: "Minimize", className: "minimize", action: () => actions.minimize, errorText: "Minimize error:" },
    { tooltip: "Maximize", className: "maximize", action: () => actions.toggleMaximize, errorText: "Maximize error:" },
    { tooltip: "Close", className: "close", action: () => actions.close, errorText: "Close error:" },
  ];

  it.each(windowButtons)("$tooltip asks the shell, without the click going further", ({ tooltip, className, action }) => {
    const parentClick = vi.fn();
    const windowClick = vi.fn();
    render(
      <div onClick={parentClick}>
        <TitleBar isDarkTheme onThemeToggle={() => {}} t={englishTexts} />
      </div>,
    );
    window.addEventListener("click", windowClick);
    const button = screen.getByTitle(tooltip);
    expect(button).toHaveClass("title-bar-button", className);

    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    button.dispatchEvent(click);

    expect(action()).toHaveBeenCalledTimes(1);
    expect(click.defaultPrevented).toBe(true);
    window.removeEventListener("click", windowClick);
    expect(parentClick).not.toHaveBeenCalled();
    expect(windowClick).not.toHaveBeenCalled();
  });

  it.each(windowButtons)("a refused $tooltip is logged as $errorText", async ({ tooltip, action, errorText }) => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    action().mockRejectedValue("not allowed");
    renderBar();
    fireEvent.click(screen.getByTitle(tooltip));
    await vi.waitFor(() => expect(consoleError).toHaveBeenCalledWith(errorText, "not allowed"));
    expect(screen.getByTitle(tooltip)).toBeInTheDocument();
  });
});
