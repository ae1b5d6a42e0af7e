import { useState } from "react";
import { dragRegion } from "../components/dragRegion";
import { CloseIcon, MinimizeIcon } from "../components/icons";
import { appWindow } from "../shell";
import { FileExplorerView } from "./FileExplorerView";
import { useFileExplorer } from "./useFileExplorer";

/** The "connectionId" of the page's address; null when it is absent or empty. */
export function connectionIdFromQuery(search: string): string | null {
  return new URLSearchParams(search).get("connectionId") || null;
}

const minimize = () => {
  appWindow.minimize().catch((error: unknown) => console.error("Minimize error:", error));
};

const close = () => {
  appWindow.close().catch((error: unknown) => console.error("Close error:", error));
};

/** The window's own title bar: the drag region, the title, and its buttons. */
function TitleBar({ title, connected }: { title: string; connected: boolean }) {
  return (
    <div className="few-titlebar" {...dragRegion}>
      <span className="few-title" {...dragRegion}>
        {title}
      </span>
      <div className="few-controls">
        {connected && (
          <button type="button" aria-label="Minimize" onClick={minimize}>
            <MinimizeIcon size={14} />
          </button>
        )}
        <button type="button" className={connected ? "close-btn" : undefined} aria-label="Close" onClick={close}>
          <CloseIcon size={14} />
        </button>
      </div>
    </div>
  );
}

function ConnectedExplorerWindow({ connectionId }: { connectionId: string }) {
  const explorer = useFileExplorer(connectionId, true);
  return (
    <div className="file-explorer-window">
      <TitleBar title={`File Explorer - ${explorer.currentPath}`} connected />
      <FileExplorerView explorer={explorer} className="few-content" />
    </div>
  );
}

/** Root of a file-explorer window: the explorer of the connection named in the page's address. */
export function FileExplorerWindow() {
  const [connectionId] = useState(() => connectionIdFromQuery(window.location.search));
  if (connectionId === null) {
    return (
      <div className="file-explorer-window">
        <TitleBar title="File Explorer" connected={false} />
        <div className="few-loading">No connection ID provided</div>
      </div>
    );
  }
  return <ConnectedExplorerWindow connectionId={connectionId} />;
}
