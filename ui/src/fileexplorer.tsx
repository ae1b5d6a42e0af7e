import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { FileExplorerFrame } from "./FileExplorerFrame";
import { applyTheme, loadIsDarkTheme } from "./theme/theme";
import "./styles/App.css";
import "./styles/fileexplorer.css";

applyTheme(loadIsDarkTheme());

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <FileExplorerFrame />
  </StrictMode>,
);
