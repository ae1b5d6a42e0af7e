import type { Terminal } from "@xterm/xterm";

const CURSOR_MODE = 25;
const SHOW_CURSOR = "\x1b[?25h";

/**
 * Makes a full reset (ESC c) show the cursor again, as a terminal's reset does; xterm.js 6 resets
 * the modes but keeps a hidden cursor hidden. The show is queued behind the output being parsed,
 * so a visibility change that follows the reset in that output decides over it. The hooks live as
 * long as the terminal.
 */
export function showCursorOnFullReset(terminal: Terminal): void {
  let resetDecides = false;
  let parsingOwnShow = false;
  const touchesCursor = (params: (number | number[])[]) => params.includes(CURSOR_MODE);
  terminal.parser.registerEscHandler({ final: "c" }, () => {
    resetDecides = true;
    terminal.write("", () => (parsingOwnShow = true));
    terminal.write(SHOW_CURSOR, () => (parsingOwnShow = false));
    return false; // xterm.js does its own reset
  });
  terminal.parser.registerCsiHandler({ prefix: "?", final: "l" }, (params) => {
    if (touchesCursor(params)) resetDecides = false;
    return false;
  });
  terminal.parser.registerCsiHandler({ prefix: "?", final: "h" }, (params) => {
    if (parsingOwnShow) {
      const show = resetDecides;
      resetDecides = false;
      return !show; // true swallows a show that a later hide overrides
    }
    if (touchesCursor(params)) resetDecides = false;
    return false;
  });
}
