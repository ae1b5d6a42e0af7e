import type { ReactNode } from "react";
import type { FileEntry } from "./fileCommands";
import type { ContextMenuState } from "./useFileExplorer";
import {
  DownloadIcon,
  EditFileIcon,
  FolderPlusIcon,
  PencilIcon,
  RefreshIcon,
  TrashIcon,
  UploadIcon,
} from "./explorerIcons";

export interface ContextMenuActions {
  /** Absent where the explorer has no editor: the file menu then has no "Edit". */
  onEdit?: (file: FileEntry) => void;
  onDownload: (file: FileEntry) => void;
  onRename: (file: FileEntry) => void;
  onDelete: (file: FileEntry) => void;
  onNewFolder: () => void;
  onUpload: () => void;
  onRefresh: () => void;
}

function MenuItem({ icon, label, danger, onClick }: { icon: ReactNode; label: string; danger?: boolean; onClick: () => void }) {
  return (
    <button type="button" className={danger ? "danger" : undefined} onClick={onClick}>
      {icon}
      <span>{label}</span>
    </button>
  );
}

export function ExplorerContextMenu({ menu, actions }: { menu: ContextMenuState; actions: ContextMenuActions }) {
  const { file } = menu;
  return (
    // A click inside the menu that hits no item leaves it open.
    <div className="fe-context-menu" role="menu" style={{ left: menu.x, top: menu.y }} onClick={(e) => e.stopPropagation()}>
      {file === null ? (
        <>
          <MenuItem icon={<FolderPlusIcon size={14} />} label="New Folder" onClick={actions.onNewFolder} />
          <MenuItem icon={<UploadIcon size={14} />} label="Upload Files" onClick={actions.onUpload} />
          <MenuItem icon={<RefreshIcon size={14} />} label="Refresh" onClick={actions.onRefresh} />
        </>
      ) : (
        <>
          {!file.is_dir && (
            <>
              {actions.onEdit && (
                <MenuItem icon={<EditFileIcon size={14} />} label="Edit" onClick={() => actions.onEdit?.(file)} />
              )}
              <MenuItem icon={<DownloadIcon size={14} />} label="Download" onClick={() => actions.onDownload(file)} />
              <div className="fe-context-divider" />
            </>
          )}
          <MenuItem icon={<PencilIcon size={14} />} label="Rename" onClick={() => actions.onRename(file)} />
          <MenuItem icon={<TrashIcon size={14} />} label="Delete" danger onClick={() => actions.onDelete(file)} />
        </>
      )}
    </div>
  );
}
