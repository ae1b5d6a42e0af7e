// Browser parts jsdom lacks, as far as the pages' tests need them.
import { vi } from "vitest";

/** A ResizeObserver whose notices the test sends; returns the function that sends one to every observer. */
export function installFakeResizeObserver() {
  const observers = new Set<FakeResizeObserver>();
  class FakeResizeObserver {
    constructor(private readonly callback: ResizeObserverCallback) {}
    observe() {
      observers.add(this);
    }
    unobserve() {}
    disconnect() {
      observers.delete(this);
    }
    notify() {
      this.callback([], this as unknown as ResizeObserver);
    }
  }
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  return () => observers.forEach((observer) => observer.notify());
}

/** Gives every element the size a shown element has, or 0 × 0 for elements under display: none. */
export function giveElementsLayoutSize(width = 800, height = 600) {
  const shown = (element: HTMLElement) => {
    for (let node: HTMLElement | null = element; node; node = node.parentElement) {
      if (node.style.display === "none") return false;
    }
    return true;
  };
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (this: HTMLElement) {
    return shown(this) ? width : 0;
  });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return shown(this) ? height : 0;
  });
}

/** What the terminal emulator needs of the browser beyond jsdom; returns the resize notifier. */
export function installTerminalEnvironment() {
  installFakeMatchMedia();
  // No canvas: the emulator measures with the DOM instead.
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  return installFakeResizeObserver();
}

/** A media query list that never matches, as the terminal asks for the pixel ratio's changes. */
function installFakeMatchMedia() {
  vi.stubGlobal("matchMedia", (query: string) => ({
    matches: false,
    media: query,
    onchange: null,
    addListener: () => {},
    removeListener: () => {},
    addEventListener: () => {},
    removeEventListener: () => {},
    dispatchEvent: () => false,
  }));
}
