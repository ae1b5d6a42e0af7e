import type { KeyboardEvent, MouseEvent } from "react";
import type { FileEntry } from "./fileCommands";
import { fileIconColor, formatFileSize, getFileExtension } from "./fileHelpers";
import { FileIcon, FolderIcon } from "./explorerIcons";

/** Key, click and blur handling of the explorer's name inputs (rename and new folder). */
export interface NameInputProps {
  value: string;
  placeholder?: string;
  onChange: (value: string) => void;
  onCommit: () => void;
  onCancel: () => void;
  onBlur: () => void;
}

// A click inside the input reaches neither its row nor the explorer.
const keepInside = (event: MouseEvent) => event.stopPropagation();

export function NameInput({ value, placeholder, onChange, onCommit, onCancel, onBlur }: NameInputProps) {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      onCommit();
    } else if (event.key === "Escape") {
      onCancel();
    }
  };
  return (
    <input
      className="fe-rename-input"
      autoFocus
      value={value}
      placeholder={placeholder}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={onKeyDown}
      onBlur={onBlur}
      onClick={keepInside}
      onDoubleClick={keepInside}
    />
  );
}

export function EntryIcon({ file }: { file: FileEntry }) {
  return (
    <span className="file-icon">
      {file.is_dir ? <FolderIcon size={18} /> : <FileIcon size={18} color={fileIconColor(getFileExtension(file.name))} />}
    </span>
  );
}

interface FileRowProps {
  file: FileEntry;
  selected: boolean;
  /** The rename input to show in place of name and size, while this row is renamed. */
  renameInput: NameInputProps | null;
  onClick: (event: MouseEvent) => void;
  onDoubleClick: () => void;
  onContextMenu: (event: MouseEvent) => void;
}

export function FileRow({ file, selected, renameInput, onClick, onDoubleClick, onContextMenu }: FileRowProps) {
  return (
    <div
      className={selected ? "file-item selected" : "file-item"}
      onClick={onClick}
      onDoubleClick={onDoubleClick}
      onContextMenu={onContextMenu}
    >
      <EntryIcon file={file} />
      {renameInput ? (
        <NameInput {...renameInput} />
      ) : (
        <>
          <span className="file-name">{file.name}</span>
          <span className="file-size">{file.is_dir ? "--" : formatFileSize(file.size)}</span>
        </>
      )}
    </div>
  );
}
