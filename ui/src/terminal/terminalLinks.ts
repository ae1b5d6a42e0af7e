import type { ILinkHandler } from "@xterm/xterm";
import { dialog, openUrl } from "../shell";

const WEB_SCHEMES = new Set(["http:", "https:"]);
const FAILURE = "Failed to open link:";

/** True for an http or https address; anything else is logged as refused. */
function admitted(uri: string): boolean {
  let scheme = "";
  try {
    scheme = new URL(uri).protocol;
  } catch {
    // not an address: refused below
  }
  if (!WEB_SCHEMES.has(scheme)) {
    console.error(FAILURE, `not a web address: ${uri}`);
    return false;
  }
  return true;
}

const open = (uri: string) => openUrl(uri).catch((error: unknown) => console.error(FAILURE, error));

/** Opens a web address from the terminal in the system's browser; any other address is refused. */
export function openTerminalLink(uri: string): void {
  if (admitted(uri)) {
    void open(uri);
  }
}

/** The question asked before a link that the server marked in the output (OSC 8) is opened. */
export const markedLinkQuestion = (uri: string) =>
  `Do you want to navigate to ${uri}?\n\nWARNING: This link could potentially be dangerous`;

// A marked link's text need not be its address, so the user is asked first; the page's question
// answers later, and only a yes opens.
async function askThenOpen(uri: string): Promise<void> {
  if (!admitted(uri)) {
    return;
  }
  try {
    if (await dialog.ask(markedLinkQuestion(uri))) {
      await open(uri);
    }
  } catch (error) {
    console.error(FAILURE, error);
  }
}

/** The terminal's handler of marked links (http and https only, as by default). */
export const markedLinkHandler: ILinkHandler = {
  activate: (_event, uri) => void askThenOpen(uri),
};
