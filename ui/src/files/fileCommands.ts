// The file-session commands, as the pages call them.
import { invoke, toBytes, type ShellBytes } from "../shell";
import { authenticationArguments, type ConnectionRequest } from "../servers/connectionRequest";

/** One directory entry as the back end answers it. */
export interface FileEntry {
  name: string;
  path: string;
  is_dir: boolean;
  size: number;
  modified: number | null;
  permissions: number | null;
}

export interface ReadFileResult {
  content: string;
  isBinary: boolean;
}

export const sftpConnect = (connectionId: string, request: ConnectionRequest) =>
  invoke<null>("sftp_connect", {
    connectionId,
    host: request.host,
    port: request.port,
    username: request.username,
    ...authenticationArguments(request),
  }).then(() => undefined);

export const sftpListDir = (connectionId: string, path: string) =>
  invoke<FileEntry[]>("sftp_list_dir", { connectionId, path });

/** The file's text, or base64; a file of more than `maxBytes` is refused as the read finds it. */
export const sftpReadFile = (connectionId: string, path: string, maxBytes?: number): Promise<ReadFileResult> =>
  invoke<{ path: string; content: string; is_binary: boolean }>("sftp_read_file", { connectionId, path, maxBytes }).then(
    (answer) => ({ content: answer.content, isBinary: answer.is_binary }),
  );

export const sftpWriteFile = (connectionId: string, path: string, content: string, isBinary = false) =>
  invoke<null>("sftp_write_file", { connectionId, path, content, isBinary }).then(() => undefined);

export const sftpDelete = (connectionId: string, path: string, isDir: boolean) =>
  invoke<null>("sftp_delete", { connectionId, path, isDir }).then(() => undefined);

export const sftpRename = (connectionId: string, oldPath: string, newPath: string) =>
  invoke<null>("sftp_rename", { connectionId, oldPath, newPath }).then(() => undefined);

export const sftpCreateDir = (connectionId: string, path: string) =>
  invoke<null>("sftp_create_dir", { connectionId, path }).then(() => undefined);

/** Uploads bytes (numbers 0 to 255, or held in the shell) to a remote path; the page's own travel in base64 pieces. */
export const sftpUpload = async (connectionId: string, remotePath: string, data: ArrayLike<number> | ShellBytes) => {
  await invoke<null>("sftp_upload", { connectionId, remotePath, data: toBytes(data) });
};

/** The file's bytes, held in the shell: `read()` them, or hand them to another command as they are. */
export const sftpDownload = (connectionId: string, path: string) =>
  invoke<ShellBytes>("sftp_download", { connectionId, path });

export const sftpGetHome = (connectionId: string) => invoke<string>("sftp_get_home", { connectionId });
