import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { App } from "./App";

afterEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
});

const theme = () => [document.documentElement.getAttribute("data-theme"), localStorage.getItem("termwick-theme")];

describe("App", () => {
  it.each([
    [null, "dark"],
    ["dark", "dark"],
    ["light", "light"],
    ["solarized", "light"],
  ])("with %s stored, starts in %s and writes it back", (stored, expected) => {
    if (stored !== null) localStorage.setItem("termwick-theme", stored);
    render(<App />);
    expect(theme()).toEqual([expected, expected]);
  });

  it("switches the theme from the title bar and from the settings dialog", () => {
    render(<App />);
    fireEvent.click(screen.getByTitle("Switch to Light Mode"));
    expect(theme()).toEqual(["light", "light"]);

    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    fireEvent.click(screen.getByRole("button", { name: "Dark" }));
    expect(theme()).toEqual(["dark", "dark"]);
    expect(screen.getByTitle("Switch to Light Mode")).toBeInTheDocument();
  });

  it("changes every text at once when the language is picked, and stores it", () => {
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    fireEvent.click(screen.getByRole("button", { name: "🇺🇦 Українська" }));

    expect(localStorage.getItem("termwick-language")).toBe("uk");
    expect(screen.getByRole("heading", { name: "Налаштування" })).toBeInTheDocument();
    expect(screen.getByTitle("Перемкнути на світлу тему")).toBeInTheDocument();
    // The title bar's minimise and the sidebar's collapse share the word.
    expect(screen.getAllByTitle("Згорнути")).toHaveLength(2);
    expect(screen.getByText("Збережені сервери")).toBeInTheDocument();
  });
});
