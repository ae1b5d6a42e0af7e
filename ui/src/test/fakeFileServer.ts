// A remote file system in memory behind the fake shell: answers the file-session commands, the
// save dialog, the file-system write and the hand-off of dropped or picked files as the real ones do.
import type { FileEntry } from "../files/fileCommands";
import { bytesReply, installFakeShell, sentCommands } from "./fakeShell";

interface Node {
  isDir: boolean;
  data: number[];
  /** The size the listing gives, when it is not that of the data. */
  listedSize?: number;
}

export interface FakeFileServerOptions {
  home?: string;
  /** Remote paths: a trailing "/" makes a folder, anything else a file with these bytes. */
  paths?: Record<string, number[] | null>;
}

const parentOf = (path: string) => path.split("/").slice(0, -1).join("/") || "/";
const nameOf = (path: string) => path.split("/").pop() ?? "";

export function installFakeFileServer({ home = "/home/user", paths = {} }: FakeFileServerOptions = {}) {
  const nodes = new Map<string, Node>([["/", { isDir: true, data: [] }]]);
  const add = (path: string, isDir: boolean, data: number[] = []) => {
    for (let folder = parentOf(path); !nodes.has(folder); folder = parentOf(folder)) {
      nodes.set(folder, { isDir: true, data: [] });
    }
    nodes.set(path, { isDir, data });
  };
  add(home, true);
  for (const [path, data] of Object.entries(paths)) {
    if (path.endsWith("/")) {
      add(path.slice(0, -1), true);
    } else {
      add(path, false, data ?? []);
    }
  }

  const failures: { cmd: string; path?: string; text: string }[] = [];
  const state = {
    /** What the save dialog answers: a path, or null for Cancel. */
    savePath: null as string | null,
    /** What the next hand-off of dropped or picked files answers, in the shell's own form (bytes as numbers here). */
    given: [] as { name: string; data?: number[]; folder?: boolean; error?: string }[],
    written: new Map<string, number[]>(),
  };

  const listing = (path: string): FileEntry[] => {
    if (!nodes.get(path)?.isDir) {
      throw new Error(`Failed to open directory: ${path}`);
    }
    return [...nodes.entries()]
      .filter(([child]) => child !== "/" && parentOf(child) === path)
      .map(([child, node]) => ({
        name: nameOf(child),
        path: child,
        is_dir: node.isDir,
        size: node.listedSize ?? node.data.length,
        modified: null,
        permissions: null,
      }))
      .sort((a, b) => Number(b.is_dir) - Number(a.is_dir) || a.name.localeCompare(b.name));
  };

  const answer = (cmd: string, args: Record<string, unknown>): unknown => {
    const path = String(args.path ?? args.remotePath ?? args.oldPath ?? "");
    const failure = failures.find((f) => f.cmd === cmd && (f.path === undefined || f.path === path));
    if (failure) {
      throw new Error(failure.text);
    }
    switch (cmd) {
      case "sftp_get_home":
        return home;
      case "sftp_list_dir":
        return listing(path);
      case "sftp_create_dir":
        add(path, true);
        return null;
      case "sftp_delete":
        if (args.isDir && listing(path).length > 0) {
          throw new Error("Failed to remove directory: [SFTP(4)] Failure");
        }
        nodes.delete(path);
        return null;
      case "sftp_rename": {
        const node = nodes.get(path)!;
        nodes.delete(path);
        nodes.set(String(args.newPath), node);
        return null;
      }
      case "sftp_upload":
        add(path, false, Array.from(args.data as Uint8Array));
        return null;
      case "sftp_download":
        return bytesReply(new Uint8Array(nodes.get(path)!.data));
      case "shell:dialog.save":
        return state.savePath;
      case "shell:fs.write_file":
        state.written.set(path, Array.from(args.data as Uint8Array));
        return null;
      case "shell:drop.take_files":
        // Each readable file's bytes wait to be fetched.
        return state.given.splice(0).map(({ data, ...file }) => (data ? { ...file, ...bytesReply(new Uint8Array(data)) } : file));
      default:
        throw new Error(`command ${cmd} not found`);
    }
  };

  // Bytes go back as the shell sends them; everything else as JSON text.
  const postMessage = installFakeShell(async ({ cmd, args }) => {
    const value = answer(cmd, args);
    return cmd === "sftp_download" ? value : JSON.stringify(value);
  });
  return {
    state,
    nodes,
    /** Makes cmd fail with text, for one path or for all. */
    fail: (cmd: string, text: string, path?: string) => failures.push({ cmd, path, text }),
    commands: () => sentCommands(postMessage),
    sent: (cmd: string) => sentCommands(postMessage).filter((message) => message.cmd === cmd).map((m) => m.args),
    clearSent: () => {
      sentCommands(postMessage).length = 0;
    },
  };
}
