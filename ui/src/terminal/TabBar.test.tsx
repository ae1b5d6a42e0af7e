import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { TabBar } from "./TabBar";
import type { TerminalTab } from "./terminalTab";

const tab = (id: string, connected = true): TerminalTab => ({
  id,
  connectionId: id,
  title: `user-${id}@host-${id}`,
  host: `host-${id}`,
  username: `user-${id}`,
  connected,
  sftpConnected: true,
});

function showTabBar(activeTabId: string | null) {
  const handlers = { onTabSelect: vi.fn(), onTabClose: vi.fn(), onNewTab: vi.fn() };
  render(<TabBar tabs={[tab("a"), tab("b", false), tab("c")]} activeTabId={activeTabId} {...handlers} />);
  return handlers;
}

describe("TabBar", () => {
  it("shows user@host per tab in order, marking the active and the disconnected one", () => {
    showTabBar("c");
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((element) => element.textContent)).toEqual(["user-a@host-a×", "user-b@host-b×", "user-c@host-c×"]);
    expect(tabs.map((element) => element.className)).toEqual(["tab", "tab disconnected", "tab active"]);
    expect(tabs.map((element) => element.querySelector(".status-dot")!.className)).toEqual([
      "status-dot connected",
      "status-dot disconnected",
      "status-dot connected",
    ]);
  });

  it("selects a tab on a click; its close button closes without selecting", () => {
    const { onTabSelect, onTabClose, onNewTab } = showTabBar("a");
    const [, second, third] = screen.getAllByRole("tab");
    fireEvent.click(within(third).getByTitle("Close"));
    expect(onTabClose).toHaveBeenCalledExactlyOnceWith("c");
    expect(onTabSelect).not.toHaveBeenCalled();
    fireEvent.click(second);
    expect(onTabSelect).toHaveBeenCalledExactlyOnceWith("b");
    fireEvent.click(screen.getByTitle("New Connection"));
    expect(onNewTab).toHaveBeenCalledOnce();
  });
});
