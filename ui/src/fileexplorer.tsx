import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { FileExplorerWindow } from "./files/FileExplorerWindow";
import { applyTheme, loadIsDarkTheme } from "./theme/theme";
import "./styles/App.css";
import "./styles/fileexplorer.css";

// The theme is read once: later changes in the main window do not reach an open explorer window.
applyTheme(loadIsDarkTheme());

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <FileExplorerWindow />
  </StrictMode>,
);
