import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

const appCss = readFileSync(`${import.meta.dirname}/App.css`, "utf8");

function variablesOf(selector: string): Map<string, string> {
  const start = appCss.indexOf(`${selector} {`);
  expect(start, `rule ${selector}`).toBeGreaterThanOrEqual(0);
  const body = appCss.slice(start, appCss.indexOf("}", start));
  return new Map([...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name, value.trim()]));
}

describe("theme variables", () => {
  const dark = variablesOf(':root,\n[data-theme="dark"]');
  const light = variablesOf('[data-theme="light"]');

  it("defines the same 24 variables in both themes", () => {
    expect(dark.size).toBe(24);
    expect([...light.keys()]).toEqual([...dark.keys()]);
  });

  it.each([
    ["--bg-primary", "#1a1b26", "#f5f5f5"],
    ["--accent-color", "#89b4fa", "#1e66f5"],
    ["--titlebar-bg", "linear-gradient(180deg, #1e1e2e 0%, #181825 100%)", "linear-gradient(180deg, #ffffff 0%, #f0f0f0 100%)"],
    ["--drop-overlay-bg", "rgba(17, 17, 27, 0.9)", "rgba(245, 245, 245, 0.95)"],
  ])("%s is %s dark and %s light", (name, darkValue, lightValue) => {
    expect(dark.get(name)).toBe(darkValue);
    expect(light.get(name)).toBe(lightValue);
  });
});
