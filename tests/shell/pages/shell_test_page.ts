// Exposes the shell's script interface to the WebDriver tests, and records every event.
import * as shell from "../../../ui/src/shell/index";
import * as files from "../../../ui/src/files/fileCommands";

interface ReceivedEvent {
  name: string;
  payload: unknown;
}

const received: ReceivedEvent[] = [];

/** Starts recording the events of one name; bytes are lent to a listener, so their copy. */
async function record(name: string): Promise<void> {
  await shell.listen(name, (payload) =>
    received.push({ name, payload: payload instanceof Uint8Array ? payload.slice() : payload }),
  );
}

/** Settles a promise into a plain record, so a test sees a rejection's text unchanged. */
async function settle(promise: Promise<unknown>): Promise<{ ok: boolean; value: unknown }> {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, value: error };
  }
}

Object.assign(window, { shellTest: { shell, files, received, record, settle } });
document.getElementById("status")!.textContent = "ready";
