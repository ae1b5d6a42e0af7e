// One remote file in the code editor: load, edit, save, close.
import Editor from "@monaco-editor/react";
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { CloseIcon } from "../components/icons";
import { dialog } from "../shell";
import { sftpReadFile, sftpWriteFile, type FileEntry } from "./fileCommands";
import { EDITOR_MAX_FILE_BYTES, editorReadFailure, refuseUnfitForEditor } from "./editorFileCheck";
import { AlertCircleIcon, SaveIcon, SpinnerIcon } from "./editorIcons";
import { RefreshIcon } from "./explorerIcons";
import { getFileExtension } from "./fileHelpers";
import { languageForExtension } from "./languageForExtension";
import "./monacoLoader";

export const UNSAVED_CHANGES_QUESTION = "You have unsaved changes. Are you sure you want to close?";
export const REPLACED_BYTES_QUESTION =
  "This file is not valid UTF-8: its undecodable bytes were shown as \u201c\uFFFD\u201d and saving writes that character in their place. Save anyway?";

const REPLACEMENT_CHARACTER = "\uFFFD";

const EDITOR_OPTIONS = {
  fontSize: 14,
  fontFamily: "'JetBrains Mono', 'Fira Code', monospace",
  minimap: { enabled: true },
  scrollBeyondLastLine: false,
  wordWrap: "on",
  automaticLayout: true,
  lineNumbers: "on",
  renderLineHighlight: "all",
  cursorBlinking: "smooth",
  smoothScrolling: true,
  padding: { top: 12 },
  bracketPairColorization: { enabled: true },
} as const;

interface FileEditorProps {
  connectionId: string;
  filePath: string;
  /** The file as its folder listed it, when known: a file the editor cannot take is refused unread. */
  fileEntry?: FileEntry;
  onClose: () => void;
  isDarkTheme?: boolean;
}

interface EditorError {
  text: string;
  during: "load" | "save";
}

/** The part of a path after its last "/"; empty when the path ends with "/". */
const fileNameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

const failureText = (error: unknown) => (typeof error === "string" ? error : String(error));

export function FileEditor({ connectionId, filePath, fileEntry, onClose, isDarkTheme = true }: FileEditorProps) {
  const [editorText, setEditorText] = useState("");
  const [savedText, setSavedText] = useState("");
  const [loadedAsBinary, setLoadedAsBinary] = useState(false);
  // The loaded text stands in for bytes that were not UTF-8; saving it would replace them.
  const [hasReplacedBytes, setHasReplacedBytes] = useState(false);
  const [isFileLoading, setIsFileLoading] = useState(false);
  const [isSaving, setIsSaving] = useState(false);
  const [editorError, setEditorError] = useState<EditorError | null>(null);

  // Answers that arrive for another file, or after a newer load, are dropped.
  const target = useRef({ connectionId, filePath });
  target.current = { connectionId, filePath };
  const latestLoad = useRef(0);
  const latestText = useRef(editorText);
  latestText.current = editorText;
  const isAsking = useRef(false);

  const isModified = editorText !== savedText;
  const canSave = isModified && !isSaving;
  const fileName = fileNameOf(filePath);
  const language = languageForExtension(getFileExtension(fileName));

  const loadFile = useCallback(async () => {
    if (!filePath) {
      return;
    }
    const load = ++latestLoad.current;
    setIsFileLoading(true);
    setEditorError(null);
    try {
      if (fileEntry) {
        refuseUnfitForEditor(fileEntry);
      }
      const file = await sftpReadFile(connectionId, filePath, EDITOR_MAX_FILE_BYTES).catch((error: unknown) => {
        throw editorReadFailure(fileNameOf(filePath), failureText(error));
      });
      if (load === latestLoad.current) {
        setEditorText(file.content);
        setSavedText(file.content);
        setLoadedAsBinary(file.isBinary);
        setHasReplacedBytes(!file.isBinary && file.content.includes(REPLACEMENT_CHARACTER));
      }
    } catch (error) {
      if (load === latestLoad.current) {
        setEditorError({ text: failureText(error), during: "load" });
      }
    } finally {
      if (load === latestLoad.current) {
        setIsFileLoading(false);
      }
    }
  }, [connectionId, filePath, fileEntry]);

  useEffect(() => {
    void loadFile();
  }, [loadFile]);

  const isCurrent = (saved: { connectionId: string; filePath: string }) =>
    saved.connectionId === target.current.connectionId && saved.filePath === target.current.filePath;

  const saveFile = async () => {
    if (!filePath || isAsking.current) {
      return;
    }
    const saving = { connectionId, filePath };
    if (hasReplacedBytes) {
      isAsking.current = true;
      const confirmed = await dialog.confirm(REPLACED_BYTES_QUESTION).catch((error: unknown) => {
        console.error("Save question error:", error);
        return false;
      });
      isAsking.current = false;
      if (!confirmed || !isCurrent(saving)) {
        return;
      }
    }
    const text = latestText.current;
    setIsSaving(true);
    setEditorError(null);
    try {
      await sftpWriteFile(connectionId, filePath, text, loadedAsBinary);
      if (isCurrent(saving)) {
        setSavedText(text);
        setHasReplacedBytes(false);
      }
    } catch (error) {
      if (isCurrent(saving)) {
        setEditorError({ text: failureText(error), during: "save" });
      }
    } finally {
      setIsSaving(false);
    }
  };

  const closeEditor = async () => {
    if (!isModified) {
      onClose();
      return;
    }
    if (isAsking.current) {
      return;
    }
    isAsking.current = true;
    const confirmed = await dialog.confirm(UNSAVED_CHANGES_QUESTION).catch((error: unknown) => {
      console.error("Close question error:", error);
      return false;
    });
    isAsking.current = false;
    if (confirmed) {
      onClose();
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if ((event.ctrlKey || event.metaKey) && event.key === "s") {
      event.preventDefault();
      if (canSave) {
        void saveFile();
      }
    }
  };

  if (!filePath) {
    return null;
  }

  const loadFailure = editorError?.during === "load" && editorText === "" ? editorError : null;

  return (
    <div className="file-editor" onKeyDown={onKeyDown}>
      <div className="file-editor-header">
        <div className="file-editor-title">
          <span className="file-editor-name">{fileName}</span>
          {isModified && <span className="file-editor-modified">●</span>}
          <span className="file-editor-path">{filePath}</span>
        </div>
        <div className="file-editor-actions">
          {editorError && (
            <span className="file-editor-error" title={editorError.text}>
              ⚠ Error
            </span>
          )}
          <span className="file-editor-lang">{language}</span>
          <button className="file-editor-btn save" title="Save (Ctrl+S)" disabled={!canSave} onClick={() => void saveFile()}>
            {isSaving ? <SpinnerIcon size={16} /> : <SaveIcon size={16} />}
          </button>
          <button className="file-editor-btn reload" title="Reload" disabled={isFileLoading} onClick={() => void loadFile()}>
            <RefreshIcon size={16} />
          </button>
          <button className="file-editor-btn close" title="Close" onClick={() => void closeEditor()}>
            <CloseIcon size={16} />
          </button>
        </div>
      </div>
      <div className="file-editor-content">
        {isFileLoading ? (
          <div className="file-editor-loading">
            <SpinnerIcon size={32} />
            <span>Loading file...</span>
          </div>
        ) : loadFailure ? (
          <div className="file-editor-error-full">
            <AlertCircleIcon size={48} />
            <p>Failed to load file</p>
            <p>{loadFailure.text}</p>
            <button onClick={() => void loadFile()}>Try Again</button>
          </div>
        ) : (
          <Editor
            height="100%"
            language={language}
            value={editorText}
            onChange={(value) => setEditorText(value ?? "")}
            theme={isDarkTheme ? "vs-dark" : "light"}
            options={EDITOR_OPTIONS}
          />
        )}
      </div>
    </div>
  );
}
