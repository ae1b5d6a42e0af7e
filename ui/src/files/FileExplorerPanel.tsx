import type { FileEntry } from "./fileCommands";
import { FileExplorerView } from "./FileExplorerView";
import { useFileExplorer } from "./useFileExplorer";

interface FileExplorerPanelProps {
  connectionId: string;
  onFileOpen: (path: string, entry: FileEntry) => void;
  /** While false the panel shows nothing and starts nothing. */
  isVisible: boolean;
}

/** The explorer in the main window's side column. */
export function FileExplorerPanel({ connectionId, onFileOpen, isVisible }: FileExplorerPanelProps) {
  const explorer = useFileExplorer(connectionId, isVisible);
  return isVisible ? <FileExplorerView explorer={explorer} onFileOpen={onFileOpen} /> : null;
}
