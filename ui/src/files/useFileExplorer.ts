// State and actions of the file explorer, shared by the main window's panel and the explorer window.
import { useEffect, useRef, useState } from "react";
import { dialog, ensureRoomFor, takeGivenFiles, writeFile, type GivenFile, type ShellBytes } from "../shell";
import { childPath, parentPath } from "./fileHelpers";
import {
  sftpCreateDir,
  sftpDelete,
  sftpDownload,
  sftpGetHome,
  sftpListDir,
  sftpRename,
  sftpUpload,
  type FileEntry,
} from "./fileCommands";

export interface ContextMenuState {
  /** Client coordinates of the right-click that opened the menu. */
  x: number;
  y: number;
  /** The row right-clicked, or null for the menu of the list's background. */
  file: FileEntry | null;
}

const textOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

const folderText = (name: string) => `Cannot upload ${name}: folders cannot be uploaded, only files`;

/** A given file's bytes held in the shell, or why it cannot be uploaded. */
function heldBytes(file: GivenFile): Promise<ShellBytes> {
  if ("bytes" in file) {
    return Promise.resolve(file.bytes);
  }
  return Promise.reject("isFolder" in file ? folderText(file.name) : file.readError);
}

/**
 * The explorer of one connection's file session. While inactive it starts nothing; each time it
 * becomes active, and each time the connection id changes while active, it lists the home folder.
 */
export function useFileExplorer(connectionId: string, active: boolean) {
  const [currentPath, setCurrentPath] = useState("/");
  const [files, setFiles] = useState<FileEntry[]>([]);
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [selectedPaths, setSelectedPaths] = useState<ReadonlySet<string>>(() => new Set());
  const [contextMenu, setContextMenu] = useState<ContextMenuState | null>(null);
  const [renamingPath, setRenamingPath] = useState<string | null>(null);
  const [renameValue, setRenameValue] = useState("");
  const [creatingFolder, setCreatingFolder] = useState(false);
  const [newFolderName, setNewFolderName] = useState("");
  const [isDragging, setIsDragging] = useState(false);

  // What the asynchronous steps must see at once, before the next render: the directory shown,
  // and whether an input is still open (so that leaving an input after Enter sends nothing more).
  const shownPath = useRef("/");
  const renaming = useRef<string | null>(null);
  const creating = useRef(false);
  const dragDepth = useRef(0);

  const loadDirectory = async (path: string, keepError = false) => {
    setIsLoading(true);
    if (!keepError) {
      setError(null);
    }
    try {
      const entries = await sftpListDir(connectionId, path);
      setFiles(entries);
      setCurrentPath(path);
      shownPath.current = path;
      setSelectedPaths(new Set());
    } catch (failure) {
      setError(textOf(failure));
    } finally {
      setIsLoading(false);
    }
  };

  const reload = (keepError = false) => loadDirectory(shownPath.current, keepError);

  // Only activation and a new connection id start the explorer again.
  useEffect(() => {
    if (!active) {
      return;
    }
    sftpGetHome(connectionId).then(
      (home) => loadDirectory(home),
      () => loadDirectory("/"),
    );
  }, [connectionId, active]);

  /** Runs a command that changes the directory: reloads after it, or shows its failure. */
  const changeDirectory = async (command: () => Promise<void>) => {
    try {
      await command();
    } catch (failure) {
      setError(textOf(failure));
      return;
    }
    await reload();
  };

  const closeContextMenu = () => setContextMenu(null);

  const selectRow = (path: string, toggle: boolean) =>
    setSelectedPaths((selected) => {
      if (!toggle) {
        return new Set([path]);
      }
      const next = new Set(selected);
      if (next.has(path)) {
        next.delete(path);
      } else {
        next.add(path);
      }
      return next;
    });

  const openContextMenu = (x: number, y: number, file: FileEntry | null) => {
    if (file !== null) {
      setSelectedPaths(new Set([file.path]));
    }
    setContextMenu({ x, y, file });
  };

  const deleteEntry = (file: FileEntry) => {
    closeContextMenu();
    return changeDirectory(() => sftpDelete(connectionId, file.path, file.is_dir));
  };

  const startRename = (file: FileEntry) => {
    closeContextMenu();
    renaming.current = file.path;
    setRenamingPath(file.path);
    setRenameValue(file.name);
  };

  const endRename = () => {
    renaming.current = null;
    setRenamingPath(null);
    setRenameValue("");
  };

  const commitRename = async () => {
    const source = renaming.current;
    const name = renameValue.trim();
    if (source === null || name === "") {
      return;
    }
    endRename();
    await changeDirectory(() => sftpRename(connectionId, source, childPath(currentPath, name)));
  };

  const startNewFolder = () => {
    closeContextMenu();
    creating.current = true;
    setNewFolderName("");
    setCreatingFolder(true);
  };

  const endNewFolder = () => {
    creating.current = false;
    setCreatingFolder(false);
    setNewFolderName("");
  };

  const commitNewFolder = async () => {
    const name = newFolderName;
    if (!creating.current || name.trim() === "") {
      return;
    }
    endNewFolder();
    await changeDirectory(() => sftpCreateDir(connectionId, childPath(currentPath, name)));
  };

  const dragEnter = () => {
    dragDepth.current += 1;
    setIsDragging(true);
  };

  const dragLeave = () => {
    dragDepth.current = Math.max(0, dragDepth.current - 1);
    if (dragDepth.current === 0) {
      setIsDragging(false);
    }
  };

  /** What the user last dropped or picked, as the shell holds it; none when the hand-off fails. */
  const takeGiven = async (): Promise<GivenFile[]> => {
    try {
      return await takeGivenFiles();
    } catch (failure) {
      setError(textOf(failure));
      return [];
    }
  };

  /**
   * Uploads the files one after another, by the handles the shell holds them under, so no byte
   * crosses; the last failure stays shown through the closing reload.
   */
  const uploadGiven = async (given: GivenFile[]) => {
    const directory = currentPath;
    for (const file of given) {
      try {
        await sftpUpload(connectionId, childPath(directory, file.name), await heldBytes(file));
      } catch (failure) {
        setError(textOf(failure));
      }
    }
    await reload(true);
  };

  const dropFiles = async () => {
    dragDepth.current = 0;
    setIsDragging(false);
    await uploadGiven(await takeGiven());
  };

  /** After the file picker has closed: nothing was picked when it was cancelled. */
  const uploadPickedFiles = async () => {
    const picked = await takeGiven();
    if (picked.length > 0) {
      await uploadGiven(picked);
    }
  };

  const downloadFile = async (file: FileEntry) => {
    closeContextMenu();
    try {
      const target = await dialog.save({ title: "Save file", defaultPath: file.name });
      if (target === null) {
        return;
      }
      // The whole file is held before it is written: a size the machine cannot hold stops here.
      await ensureRoomFor(file.size);
      const bytes = await sftpDownload(connectionId, file.path);
      await writeFile(target, bytes);
    } catch (failure) {
      setError(textOf(failure));
    }
  };

  return {
    currentPath,
    files,
    isLoading,
    error,
    selectedPaths,
    contextMenu,
    renamingPath,
    renameValue,
    creatingFolder,
    newFolderName,
    isDragging,
    loadDirectory,
    reload: () => reload(),
    goUp: () => loadDirectory(parentPath(currentPath)),
    dismissError: () => setError(null),
    selectRow,
    openContextMenu,
    closeContextMenu,
    deleteEntry,
    startRename,
    setRenameValue,
    commitRename,
    cancelRename: endRename,
    startNewFolder,
    setNewFolderName,
    commitNewFolder,
    cancelNewFolder: endNewFolder,
    uploadPickedFiles,
    dragEnter,
    dragLeave,
    dropFiles,
    downloadFile,
  };
}

export type FileExplorerModel = ReturnType<typeof useFileExplorer>;
