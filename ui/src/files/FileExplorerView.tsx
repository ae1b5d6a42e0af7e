import { useEffect, useRef, type DragEvent, type MouseEvent } from "react";
import { ExplorerContextMenu } from "./ExplorerContextMenu";
import { FileRow, NameInput } from "./FileRow";
import { ChevronLeftIcon, FolderIcon, RefreshIcon, UploadIcon } from "./explorerIcons";
import type { FileEntry } from "./fileCommands";
import type { FileExplorerModel } from "./useFileExplorer";

interface FileExplorerViewProps {
  explorer: FileExplorerModel;
  /** Opens a file, as listed, in the editor; without it a double-click on a file does nothing and there is no "Edit". */
  onFileOpen?: (path: string, entry: FileEntry) => void;
  /** Further classes of the root. */
  className?: string;
}

/** The explorer's toolbar, error bar, list, drop overlay and context menus. */
export function FileExplorerView({ explorer, onFileOpen, className }: FileExplorerViewProps) {
  const picker = useRef<HTMLInputElement>(null);

  const openPicker = () => {
    explorer.closeContextMenu();
    picker.current?.click();
  };

  // The shell runs the picker itself and keeps the chosen files; the web view is told that none
  // were chosen, so the input never holds a file, and its cancel event says the picker has closed.
  const uploadPicked = useRef(explorer.uploadPickedFiles);
  uploadPicked.current = explorer.uploadPickedFiles;
  useEffect(() => {
    const input = picker.current!;
    const closed = () => void uploadPicked.current();
    input.addEventListener("cancel", closed);
    return () => input.removeEventListener("cancel", closed);
  }, []);

  const openEntry = (file: FileEntry) => {
    if (file.is_dir) {
      void explorer.loadDirectory(file.path);
    } else {
      onFileOpen?.(file.path, file);
    }
  };

  const openMenu = (event: MouseEvent, file: FileEntry | null) => {
    event.preventDefault();
    event.stopPropagation();
    explorer.openContextMenu(event.clientX, event.clientY, file);
  };

  // The web view takes a drop only where the page asks for a copy.
  const acceptDrag = (event: DragEvent) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    void explorer.dropFiles();
  };

  const classes = ["file-explorer", explorer.isDragging && "dragging", className].filter(Boolean).join(" ");
  return (
    <div
      className={classes}
      onClick={explorer.closeContextMenu}
      onDragEnter={(event) => {
        acceptDrag(event);
        explorer.dragEnter();
      }}
      onDragOver={acceptDrag}
      onDragLeave={explorer.dragLeave}
      onDrop={onDrop}
    >
      <div className="file-explorer-header">
        <button
          type="button"
          className="fe-nav-btn"
          aria-label="Up"
          disabled={explorer.currentPath === "/"}
          onClick={() => void explorer.goUp()}
        >
          <ChevronLeftIcon size={16} />
        </button>
        <button type="button" className="fe-nav-btn" aria-label="Reload" onClick={() => void explorer.reload()}>
          <RefreshIcon size={16} />
        </button>
        <div className="fe-path">{explorer.currentPath}</div>
        <button type="button" className="fe-nav-btn" title="Upload" onClick={openPicker}>
          <UploadIcon size={16} />
        </button>
      </div>
      <input ref={picker} type="file" multiple hidden aria-label="Files to upload" />
      {explorer.error !== null && (
        <div className="fe-error" role="alert">
          <span>{explorer.error}</span>
          <button type="button" aria-label="Dismiss" onClick={explorer.dismissError}>
            ×
          </button>
        </div>
      )}
      <div className="file-list" onContextMenu={(event) => openMenu(event, null)}>
        {explorer.isLoading ? (
          <div className="fe-loading">Loading...</div>
        ) : (
          <>
            {explorer.creatingFolder && (
              <div className="file-item creating">
                <span className="file-icon">
                  <FolderIcon size={18} />
                </span>
                <NameInput
                  value={explorer.newFolderName}
                  placeholder="New folder"
                  onChange={explorer.setNewFolderName}
                  onCommit={() => void explorer.commitNewFolder()}
                  onCancel={explorer.cancelNewFolder}
                  onBlur={explorer.cancelNewFolder}
                />
              </div>
            )}
            {explorer.files.map((file) => (
              <FileRow
                key={file.path}
                file={file}
                selected={explorer.selectedPaths.has(file.path)}
                renameInput={
                  explorer.renamingPath === file.path
                    ? {
                        value: explorer.renameValue,
                        onChange: explorer.setRenameValue,
                        onCommit: () => void explorer.commitRename(),
                        onCancel: explorer.cancelRename,
                        onBlur: () => void explorer.commitRename(),
                      }
                    : null
                }
                onClick={(event) => explorer.selectRow(file.path, event.ctrlKey || event.metaKey)}
                onDoubleClick={() => openEntry(file)}
                onContextMenu={(event) => openMenu(event, file)}
              />
            ))}
            {explorer.files.length === 0 && <div className="fe-empty">Empty folder</div>}
          </>
        )}
      </div>
      {explorer.isDragging && (
        <div className="fe-drop-overlay">
          <div className="fe-drop-content">
            <UploadIcon size={48} />
            <span>Drop files here to upload</span>
          </div>
        </div>
      )}
      {explorer.contextMenu && (
        <ExplorerContextMenu
          menu={explorer.contextMenu}
          actions={{
            onEdit: onFileOpen
              ? (file) => {
                  explorer.closeContextMenu();
                  onFileOpen(file.path, file);
                }
              : undefined,
            onDownload: (file) => void explorer.downloadFile(file),
            onRename: explorer.startRename,
            onDelete: (file) => void explorer.deleteEntry(file),
            onNewFolder: explorer.startNewFolder,
            onUpload: openPicker,
            onRefresh: () => {
              explorer.closeContextMenu();
              void explorer.reload();
            },
          }}
        />
      )}
    </div>
  );
}
