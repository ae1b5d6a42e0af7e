import { FitAddon } from "@xterm/addon-fit";
import { Unicode11Addon } from "@xterm/addon-unicode11";
import { WebLinksAddon } from "@xterm/addon-web-links";
import type { Terminal } from "@xterm/xterm";
import { openTerminalLink } from "./terminalLinks";

/**
 * Loads the fit, web-links and Unicode 11 width add-ons, in this order, and answers the fit add-on.
 * Unicode 11 widths give emoji two cells, as the programs on the server count them.
 */
export function loadTerminalAddons(terminal: Terminal): FitAddon {
  const fitAddon = new FitAddon();
  terminal.loadAddon(fitAddon);
  terminal.loadAddon(new WebLinksAddon((_event, uri) => openTerminalLink(uri)));
  terminal.loadAddon(new Unicode11Addon());
  terminal.unicode.activeVersion = "11";
  return fitAddon;
}
