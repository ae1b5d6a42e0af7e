import { useState } from "react";
import { ChevronLeftIcon, ChevronRightIcon, GearIcon, PlusIcon, ServerIcon, TrashIcon } from "../components/icons";
import type { UiTexts } from "../i18n/uiTexts";
import type { SavedServer } from "./savedServers";

export interface SidebarProps {
  servers: SavedServer[];
  onConnect: (server: SavedServer) => void;
  onDelete: (id: string) => void;
  onNewConnection: () => void;
  isCollapsed: boolean;
  onToggleCollapse: () => void;
  onOpenSettings: () => void;
  t: UiTexts;
}

/** The collapsed form has room for this many server buttons. */
const COLLAPSED_SERVER_COUNT = 8;

export function Sidebar({
  servers,
  onConnect,
  onDelete,
  onNewConnection,
  isCollapsed,
  onToggleCollapse,
  onOpenSettings,
  t,
}: SidebarProps) {
  const [hoveredServerId, setHoveredServerId] = useState<string | null>(null);

  if (isCollapsed) {
    return (
      <aside className="sidebar collapsed">
        <button type="button" className="sidebar-toggle" title={t.expand} onClick={onToggleCollapse}>
          <ChevronRightIcon />
        </button>
        <button type="button" className="sidebar-add-collapsed" title={t.newConnection} onClick={onNewConnection}>
          <PlusIcon size={18} />
        </button>
        {servers.slice(0, COLLAPSED_SERVER_COUNT).map((server) => (
          <button
            type="button"
            key={server.id}
            className="sidebar-server-icon"
            title={`${server.name}\n${server.username}@${server.host}`}
            onClick={() => onConnect(server)}
          >
            {server.name.charAt(0).toUpperCase()}
          </button>
        ))}
        <div className="sidebar-spacer" />
        <button type="button" className="sidebar-settings-collapsed" title={t.settings} onClick={onOpenSettings}>
          <GearIcon size={18} />
        </button>
      </aside>
    );
  }

  return (
    <aside className="sidebar">
      <div className="sidebar-header">
        <span className="sidebar-title">{t.savedServers}</span>
        <button type="button" className="sidebar-toggle" title={t.collapse} onClick={onToggleCollapse}>
          <ChevronLeftIcon />
        </button>
      </div>
      <button type="button" className="sidebar-add-btn" onClick={onNewConnection}>
        <PlusIcon />
        {t.newConnection}
      </button>
      <div className="sidebar-servers">
        {servers.length === 0 ? (
          <div className="sidebar-empty">
            <p>{t.noSavedServers}</p>
            <p className="sidebar-empty-hint">{t.addConnectionHint}</p>
          </div>
        ) : (
          <div role="list">
            {servers.map((server) => (
              <div
                role="listitem"
                key={server.id}
                className="sidebar-server"
                onClick={() => onConnect(server)}
                onMouseEnter={() => setHoveredServerId(server.id)}
                onMouseLeave={() => setHoveredServerId(null)}
              >
                <div className="server-icon">
                  <ServerIcon size={18} />
                </div>
                <div className="server-info">
                  <div className="server-name">{server.name}</div>
                  <div className="server-host">
                    {server.username}@{server.host}:{server.port}
                  </div>
                </div>
                {hoveredServerId === server.id && (
                  <button
                    type="button"
                    className="server-delete"
                    title={t.delete}
                    onClick={(event) => {
                      event.stopPropagation();
                      onDelete(server.id);
                    }}
                  >
                    <TrashIcon size={14} />
                  </button>
                )}
              </div>
            ))}
          </div>
        )}
      </div>
      <div className="sidebar-footer">
        <button type="button" className="sidebar-settings-btn" onClick={onOpenSettings}>
          <GearIcon />
          {t.settings}
        </button>
      </div>
    </aside>
  );
}
