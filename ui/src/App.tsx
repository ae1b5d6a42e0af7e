import { useCallback, useEffect, useRef, useState } from "react";
import { FolderIcon, NewWindowIcon } from "./components/icons";
import { SettingsDialog } from "./components/SettingsDialog";
import { TitleBar } from "./components/TitleBar";
import { sftpConnect, type FileEntry } from "./files/fileCommands";
import { FileEditor } from "./files/FileEditor";
import { FileExplorerPanel } from "./files/FileExplorerPanel";
import { loadLanguage, saveLanguage } from "./i18n/language";
import { getTexts, type Language } from "./i18n/textTables";
import { ConnectionDialog } from "./servers/ConnectionDialog";
import type { ConnectionRequest } from "./servers/connectionRequest";
import {
  addSavedServer,
  deleteSavedServer,
  loadSavedServers,
  markServerConnected,
  type SavedServer,
} from "./servers/savedServers";
import { Sidebar } from "./servers/Sidebar";
import { appWindow, createWindow, listWindows } from "./shell";
import { TabBar } from "./terminal/TabBar";
import { sshConnect, sshDisconnect } from "./terminal/terminalCommands";
import type { TerminalTab } from "./terminal/terminalTab";
import { TerminalView } from "./terminal/TerminalView";
import { applyTheme, loadIsDarkTheme, saveTheme } from "./theme/theme";
import { WelcomeScreen } from "./window/WelcomeScreen";

const fileExplorerLabel = (connectionId: string) => `file-explorer-${connectionId}`;

/** Root of the main window: tabs, dialogs, saved servers, theme and language. */
export function App() {
  const [tabs, setTabs] = useState<TerminalTab[]>([]);
  const [activeTabId, setActiveTabId] = useState<string | null>(null);
  const [connectionDialogOpen, setConnectionDialogOpen] = useState(false);
  const [isConnecting, setIsConnecting] = useState(false);
  const [connectionError, setConnectionError] = useState<string | null>(null);
  const [savedServers, setSavedServers] = useState<SavedServer[]>([]);
  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const [prefillServer, setPrefillServer] = useState<SavedServer | null>(null);
  const [showFileExplorer, setShowFileExplorer] = useState(false);
  const [openFilePath, setOpenFilePath] = useState<string | null>(null);
  // The open file's entry and the connection that listed it: another tab's server may hold another file there.
  const [openFileListing, setOpenFileListing] = useState<{ connectionId: string; entry: FileEntry } | null>(null);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [language, setLanguage] = useState<Language>(loadLanguage);
  const [isDarkTheme, setIsDarkTheme] = useState(loadIsDarkTheme);

  const texts = getTexts(language);
  const activeTab = tabs.find((tab) => tab.id === activeTabId) ?? null;

  useEffect(() => {
    applyTheme(isDarkTheme);
    saveTheme(isDarkTheme);
  }, [isDarkTheme]);

  useEffect(() => setSavedServers(loadSavedServers()), []);

  const toggleTheme = () => setIsDarkTheme((dark) => !dark);
  const changeLanguage = (next: Language) => {
    setLanguage(next);
    saveLanguage(next);
  };

  const openNewConnectionDialog = () => {
    setPrefillServer(null);
    setConnectionError(null);
    setConnectionDialogOpen(true);
  };

  const handleSelectServer = (server: SavedServer) => {
    setPrefillServer(server);
    setConnectionError(null);
    setConnectionDialogOpen(true);
  };

  const handleDeleteServer = (id: string) => {
    deleteSavedServer(id);
    setSavedServers((servers) => servers.filter((server) => server.id !== id));
  };

  const handleConnect = async (request: ConnectionRequest, save: boolean, serverName: string) => {
    const startedFrom = prefillServer;
    setIsConnecting(true);
    setConnectionError(null);
    let connectionId: string;
    try {
      connectionId = await sshConnect(request);
    } catch (error) {
      setConnectionError(String(error));
      setIsConnecting(false);
      return;
    }
    let sftpConnected = true;
    try {
      await sftpConnect(connectionId, request);
    } catch (error) {
      sftpConnected = false;
      console.warn("SFTP connection failed:", error);
    }
    const tab: TerminalTab = {
      id: connectionId,
      connectionId,
      title: `${request.username}@${request.host}`,
      host: request.host,
      username: request.username,
      connected: true,
      sftpConnected,
    };
    setTabs((current) => [...current, tab]);
    setActiveTabId(connectionId);
    setConnectionDialogOpen(false);
    setPrefillServer(null);
    if (save) {
      const keyPath = request.authType === "key" ? request.keyPath : undefined;
      const server = addSavedServer(serverName, request.host, request.port, request.username, request.authType, keyPath);
      setSavedServers((servers) => [...servers, server]);
    }
    if (startedFrom) {
      markServerConnected(startedFrom.id);
      setSavedServers(loadSavedServers());
    }
    setIsConnecting(false);
  };

  const handleCloseTab = async (tabId: string) => {
    const tab = tabs.find((candidate) => candidate.id === tabId);
    if (tab) {
      try {
        await sshDisconnect(tab.connectionId);
      } catch (error) {
        console.error("Disconnect error:", error);
      }
    }
    setTabs((current) => current.filter((candidate) => candidate.id !== tabId));
    if (activeTabId === tabId) {
      const remaining = tabs.filter((candidate) => candidate.id !== tabId);
      setActiveTabId(remaining.length > 0 ? remaining[remaining.length - 1].id : null);
    }
    closeHandlers.current.delete(tabId);
  };

  const handleTabDisconnected = useCallback((tabId: string) => {
    setTabs((current) => current.map((tab) => (tab.id === tabId ? { ...tab, connected: false } : tab)));
  }, []);

  // One onClose a tab for its whole life, so its memoised view does not render again for it.
  const closeHandlers = useRef(new Map<string, () => void>());
  const onCloseOf = (tabId: string) => {
    let handler = closeHandlers.current.get(tabId);
    if (!handler) {
      handler = () => handleTabDisconnected(tabId);
      closeHandlers.current.set(tabId, handler);
    }
    return handler;
  };

  const handleFileOpen = (path: string, entry: FileEntry) => {
    setOpenFilePath(path);
    setOpenFileListing(activeTab && { connectionId: activeTab.connectionId, entry });
  };
  const toggleExplorerColumn = () => setShowFileExplorer((shown) => !shown);

  const openFileExplorerWindow = async () => {
    if (!activeTab) {
      return;
    }
    const label = fileExplorerLabel(activeTab.connectionId);
    const labels = await listWindows();
    if (labels.includes(label)) {
      await appWindow.setFocus(label);
      return;
    }
    const created = createWindow(label, {
      url: `/fileexplorer.html?connectionId=${encodeURIComponent(activeTab.connectionId)}`,
      title: `File Explorer - ${activeTab.title}`,
      width: 700,
      height: 500,
      minWidth: 400,
      minHeight: 300,
      center: true,
      decorations: false,
      resizable: true,
    });
    created.once("error", (error) => console.error("Failed to create file explorer window:", error));
  };

  return (
    <div className="app">
      <TitleBar isDarkTheme={isDarkTheme} onThemeToggle={toggleTheme} t={texts} />
      <div className="app-body">
        <Sidebar
          servers={savedServers}
          onConnect={handleSelectServer}
          onDelete={handleDeleteServer}
          onNewConnection={openNewConnectionDialog}
          isCollapsed={sidebarCollapsed}
          onToggleCollapse={() => setSidebarCollapsed((collapsed) => !collapsed)}
          onOpenSettings={() => setSettingsOpen(true)}
          t={texts}
        />
        <div className="main-content">
          <div className="toolbar">
            <TabBar
              tabs={tabs}
              activeTabId={activeTabId}
              onTabSelect={setActiveTabId}
              onTabClose={handleCloseTab}
              onNewTab={openNewConnectionDialog}
            />
            {activeTab?.sftpConnected && (
              <>
                <button
                  type="button"
                  className={showFileExplorer ? "toolbar-btn active" : "toolbar-btn"}
                  title={texts.toggleFileExplorer}
                  onClick={toggleExplorerColumn}
                >
                  <FolderIcon size={18} />
                </button>
                <button
                  type="button"
                  className="toolbar-btn"
                  title="Open File Explorer in Window"
                  onClick={() => void openFileExplorerWindow()}
                >
                  <NewWindowIcon size={18} />
                </button>
              </>
            )}
          </div>
          <div className="workspace">
            <div className="terminal-container">
              {tabs.length === 0 ? (
                <WelcomeScreen onNewConnection={openNewConnectionDialog} />
              ) : (
                tabs.map((tab) => (
                  <TerminalView
                    key={tab.id}
                    connectionId={tab.connectionId}
                    isActive={tab.id === activeTabId}
                    onClose={onCloseOf(tab.id)}
                  />
                ))
              )}
            </div>
            {showFileExplorer && activeTab && (
              <div className="file-explorer-panel">
                {openFilePath !== null ? (
                  <FileEditor
                    connectionId={activeTab.connectionId}
                    filePath={openFilePath}
                    fileEntry={openFileListing?.connectionId === activeTab.connectionId ? openFileListing.entry : undefined}
                    onClose={() => setOpenFilePath(null)}
                    isDarkTheme={isDarkTheme}
                  />
                ) : (
                  <FileExplorerPanel
                    connectionId={activeTab.connectionId}
                    onFileOpen={handleFileOpen}
                    isVisible={showFileExplorer}
                  />
                )}
              </div>
            )}
          </div>
        </div>
      </div>
      {connectionDialogOpen && (
        <ConnectionDialog
          onConnect={handleConnect}
          onCancel={() => {
            setConnectionDialogOpen(false);
            setPrefillServer(null);
          }}
          isConnecting={isConnecting}
          error={connectionError}
          prefillServer={prefillServer}
          t={texts}
        />
      )}
      <SettingsDialog
        isOpen={settingsOpen}
        onClose={() => setSettingsOpen(false)}
        isDarkTheme={isDarkTheme}
        onThemeToggle={toggleTheme}
        language={language}
        onLanguageChange={changeLanguage}
        t={texts}
      />
    </div>
  );
}
