import { dialog } from "./dialog";
import { openUrl } from "./files";
import { appWindow } from "./window";

export const DRAG_REGION_ATTRIBUTE = "data-shell-drag-region";

const EXTERNAL_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

// Only the marked element itself drags the window, never its children.
function onDragRegionMouseDown(event: MouseEvent): void {
  const target = event.target;
  if (event.button !== 0 || !(target instanceof Element) || !target.hasAttribute(DRAG_REGION_ATTRIBUTE)) {
    return;
  }
  if (event.detail === 2) {
    appWindow.toggleMaximize().catch((error: unknown) => console.error("Maximize error:", error));
  } else {
    appWindow.startDragging().catch((error: unknown) => console.error("Drag error:", error));
  }
}

// Links meant for a new window open in the system browser instead.
function onLinkClick(event: MouseEvent): void {
  if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) {
    return;
  }
  const target = event.target;
  const link = target instanceof Element ? target.closest("a[href]") : null;
  if (!(link instanceof HTMLAnchorElement) || !EXTERNAL_SCHEMES.has(link.protocol)) {
    return;
  }
  if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) {
    return;
  }
  event.preventDefault();
  openUrl(link.href).catch((error: unknown) => console.error("Failed to open link:", error));
}

function nativeAlert(message?: unknown): void {
  dialog.message(String(message ?? "")).catch((error: unknown) => console.error("Message box error:", error));
}

function nativeConfirm(message?: string): Promise<boolean> {
  return dialog.ask(String(message ?? ""));
}

export function installPageBehaviour(): void {
  document.addEventListener("mousedown", onDragRegionMouseDown);
  window.addEventListener("click", onLinkClick);
  window.alert = nativeAlert;
  // The native question is answered asynchronously, so confirm resolves later.
  window.confirm = nativeConfirm as unknown as typeof window.confirm;
}
