import { PlusIcon } from "../components/icons";
import type { TerminalTab } from "./terminalTab";

export interface TabBarProps {
  tabs: TerminalTab[];
  activeTabId: string | null;
  onTabSelect: (id: string) => void;
  onTabClose: (id: string) => void;
  onNewTab: () => void;
}

function tabClass(tab: TerminalTab, activeTabId: string | null): string {
  return ["tab", tab.id === activeTabId && "active", !tab.connected && "disconnected"].filter(Boolean).join(" ");
}

export function TabBar({ tabs, activeTabId, onTabSelect, onTabClose, onNewTab }: TabBarProps) {
  return (
    <div className="tab-bar">
      <div className="tabs-container" role="tablist">
        {tabs.map((tab) => (
          <div
            key={tab.id}
            className={tabClass(tab, activeTabId)}
            role="tab"
            aria-selected={tab.id === activeTabId}
            onClick={() => onTabSelect(tab.id)}
          >
            <div className="tab-status">
              <span className={tab.connected ? "status-dot connected" : "status-dot disconnected"} />
            </div>
            <div className="tab-content">
              <span className="tab-title">
                {tab.username}@{tab.host}
              </span>
            </div>
            <button
              type="button"
              className="tab-close"
              title="Close"
              onClick={(event) => {
                event.stopPropagation();
                onTabClose(tab.id);
              }}
            >
              ×
            </button>
          </div>
        ))}
      </div>
      <button type="button" className="new-tab-btn" title="New Connection" onClick={onNewTab}>
        <PlusIcon />
      </button>
    </div>
  );
}
