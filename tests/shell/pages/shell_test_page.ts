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

// In a window opened with "?connection=ID&upload=FOLDER", the files picked with the file input go
// up into FOLDER one after another, as the explorer sends them: by the handles the shell keeps them
// under. An item that cannot go up leaves the reason in FOLDER/NAME.refused, a failed upload its
// text in FOLDER/NAME.failed; FOLDER/.seconds then holds how long it took from the chooser's closing.
const query = new URLSearchParams(location.search);
const connection = query.get("connection");
const upload = query.get("upload");
if (connection !== null && upload !== null) {
  document.getElementById("file-picker")!.addEventListener("cancel", async () => {
    const started = performance.now();
    const taken = await shell.takeGivenFiles();
    for (const picked of taken) {
      const path = `${upload}/${picked.name}`;
      if ("bytes" in picked) {
        await files.sftpUpload(connection, path, picked.bytes).catch((failure: unknown) =>
          files.sftpWriteFile(connection, `${path}.failed`, String(failure)),
        );
      } else {
        await files.sftpWriteFile(connection, `${path}.refused`, "readError" in picked ? picked.readError : "a folder");
      }
    }
    if (taken.length > 0) {
      await files.sftpWriteFile(connection, `${upload}/.seconds`, String((performance.now() - started) / 1000));
    }
  });
}

Object.assign(window, { shellTest: { shell, files, received, record, settle } });
document.getElementById("status")!.textContent = "ready";
