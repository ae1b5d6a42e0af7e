import { dragRegion } from "./components/dragRegion";
import { CloseIcon } from "./components/icons";
import { appWindow } from "./shell";

const onClose = () => {
  appWindow.close().catch((error: unknown) => console.error("Close error:", error));
};

/** Frame of a file-explorer window; the explorer itself goes inside it. */
export function FileExplorerFrame() {
  return (
    <div className="file-explorer-window">
      <div className="few-titlebar" {...dragRegion}>
        <span className="few-title" {...dragRegion}>
          File Explorer
        </span>
        <div className="few-controls">
          <button type="button" onClick={onClose}>
            <CloseIcon size={14} />
          </button>
        </div>
      </div>
    </div>
  );
}
