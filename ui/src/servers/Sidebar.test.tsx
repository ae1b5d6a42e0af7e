import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { englishTexts } from "../i18n/englishTexts";
import type { SavedServer } from "./savedServers";
import { Sidebar, type SidebarProps } from "./Sidebar";

const server = (index: number, name = `server ${index}`): SavedServer => ({
  name,
  host: `host${index}.example.com`,
  port: 2200 + index,
  username: `user${index}`,
  authType: "password",
  id: `id-${index}`,
  createdAt: "2026-01-02T03:04:05.006Z",
});

function showSidebar(props: Partial<SidebarProps>) {
  const handlers = {
    onConnect: vi.fn(),
    onDelete: vi.fn(),
    onNewConnection: vi.fn(),
    onToggleCollapse: vi.fn(),
    onOpenSettings: vi.fn(),
  };
  const view = render(<Sidebar servers={[]} isCollapsed={false} t={englishTexts} {...handlers} {...props} />);
  return { ...handlers, ...view };
}

describe("Sidebar, expanded", () => {
  it("shows the empty state with nothing saved", () => {
    showSidebar({});
    expect(screen.getByText("No saved servers")).toBeInTheDocument();
    expect(screen.getByText("Add a connection and save it for quick access")).toBeInTheDocument();
  });

  it("lists every server in order with user@host:port and opens one on a click", () => {
    const servers = Array.from({ length: 10 }, (_, index) => server(index));
    const { onConnect } = showSidebar({ servers });
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual(servers.map((s) => `${s.name}${s.username}@${s.host}:${s.port}`));
    fireEvent.click(screen.getByText("server 9"));
    expect(onConnect).toHaveBeenCalledExactlyOnceWith(servers[9]);
  });

  it("shows the delete button only under the pointer; it deletes without opening the server", () => {
    const { onConnect, onDelete } = showSidebar({ servers: [server(1), server(2)] });
    const [first, second] = screen.getAllByRole("listitem");
    expect(screen.queryByTitle("Delete")).not.toBeInTheDocument();

    fireEvent.mouseEnter(second);
    fireEvent.click(within(second).getByTitle("Delete"));
    expect(onDelete).toHaveBeenCalledExactlyOnceWith("id-2");
    expect(onConnect).not.toHaveBeenCalled();

    fireEvent.mouseLeave(second);
    fireEvent.mouseEnter(first);
    expect(screen.getAllByTitle("Delete")).toHaveLength(1);
    expect(within(first).getByTitle("Delete")).toBeInTheDocument();
  });

  it("wires its buttons", () => {
    const { onNewConnection, onToggleCollapse, onOpenSettings } = showSidebar({});
    fireEvent.click(screen.getByRole("button", { name: "New Connection" }));
    fireEvent.click(screen.getByTitle("Collapse"));
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect([onNewConnection, onToggleCollapse, onOpenSettings].map((handler) => handler.mock.calls.length)).toEqual([1, 1, 1]);
  });
});

describe("Sidebar, collapsed", () => {
  it("shows buttons for the first 8 servers only, with the initial in upper case", () => {
    const servers = Array.from({ length: 10 }, (_, index) => server(index, index === 0 ? "échappée" : `s${index}`));
    const { onConnect } = showSidebar({ servers, isCollapsed: true });
    const initials = screen.getAllByTitle(/@/);
    expect(initials.map((button) => button.textContent)).toEqual(["É", "S", "S", "S", "S", "S", "S", "S"]);
    expect(initials[0]).toHaveAttribute("title", "échappée\nuser0@host0.example.com");
    fireEvent.click(initials[7]);
    expect(onConnect).toHaveBeenCalledExactlyOnceWith(servers[7]);
    expect(screen.queryByTitle("Delete")).not.toBeInTheDocument();
  });

  it("shows no server buttons with nothing saved, and wires its buttons", () => {
    const { onNewConnection, onToggleCollapse, onOpenSettings } = showSidebar({ isCollapsed: true });
    expect(screen.queryByTitle(/@/)).not.toBeInTheDocument();
    fireEvent.click(screen.getByTitle("New Connection"));
    fireEvent.click(screen.getByTitle("Expand"));
    fireEvent.click(screen.getByTitle("Settings"));
    expect([onNewConnection, onToggleCollapse, onOpenSettings].map((handler) => handler.mock.calls.length)).toEqual([1, 1, 1]);
  });
});
