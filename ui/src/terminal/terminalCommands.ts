// The terminal commands and events, as the pages call them.
import { connectionArguments, type ConnectionRequest } from "../servers/connectionRequest";
import { invoke, listen, receiveBytesEvents } from "../shell";

// A terminal's first output comes before its view listens: it waits in the page until then.
receiveBytesEvents("ssh-data-");

/** Resolves to the new connection's id. */
export const sshConnect = (request: ConnectionRequest) => invoke<string>("ssh_connect", connectionArguments(request));

export const sshDisconnect = (connectionId: string) => invoke<null>("ssh_disconnect", { connectionId });

export const sshWrite = (connectionId: string, data: Uint8Array) =>
  invoke<null>("ssh_write", { connectionId, data: Array.from(data) });

export const sshResize = (connectionId: string, cols: number, rows: number) =>
  invoke<null>("ssh_resize", { connectionId, cols, rows });

/**
 * Calls back with each piece of output, as bytes; a callback that answers a promise holds that
 * output, for the shell's flow control, until the promise settles (once the terminal has written it).
 */
export const listenSshData = (connectionId: string, callback: (data: Uint8Array) => Promise<void> | void) =>
  listen<Uint8Array | number[]>(`ssh-data-${connectionId}`, (data) =>
    callback(data instanceof Uint8Array ? data : Uint8Array.from(data)),
  );

export const listenSshClosed = (connectionId: string, callback: () => void) =>
  listen(`ssh-closed-${connectionId}`, () => callback());
