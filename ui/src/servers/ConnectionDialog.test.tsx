import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { englishTexts } from "../i18n/englishTexts";
import { ConnectionDialog, type ConnectionDialogProps } from "./ConnectionDialog";
import type { SavedServer } from "./savedServers";

const keyServer: SavedServer = {
  name: "web",
  host: "web.example.com",
  port: 2222,
  username: "deploy",
  authType: "key",
  keyPath: "~/.ssh/id_ed25519",
  id: "0b6f1c2e-8d1a-4e1b-9f6a-2c3d4e5f6a7b",
  createdAt: "2026-01-02T03:04:05.006Z",
};

function openDialog(props: Partial<ConnectionDialogProps> = {}) {
  const onConnect = vi.fn();
  const onCancel = vi.fn();
  const view = render(
    <ConnectionDialog onConnect={onConnect} onCancel={onCancel} isConnecting={false} t={englishTexts} {...props} />,
  );
  return { onConnect, onCancel, user: userEvent.setup({ delay: null }), ...view };
}

const field = (label: string) => screen.getByLabelText(label);

async function fillServer(user: ReturnType<typeof userEvent.setup>, port = "22") {
  await user.type(field("Host"), " host.example.com ");
  await user.clear(field("Port"));
  await user.type(field("Port"), port);
  await user.type(field("Username"), "alice");
}

describe("ConnectionDialog", () => {
  it("opens empty with the defaults and the save box on", () => {
    openDialog();
    expect(screen.getByRole("heading", { name: "New Connection" })).toBeInTheDocument();
    expect(field("Port")).toHaveValue(22);
    expect(field("Password")).toHaveValue("");
    expect(screen.getByRole("checkbox", { name: "Save this server" })).toBeChecked();
    expect(screen.getByPlaceholderText("Server Name")).toBeInTheDocument();
  });

  it.each([
    ["0022", 22],
    ["1e3", 1],
    ["-5", -5],
  ])("sends the port text %s as %d", async (portText, port) => {
    const { onConnect, user } = openDialog();
    await fillServer(user, portText);
    await user.type(field("Password"), "secret");
    await user.click(screen.getByRole("button", { name: "Connect" }));
    expect(onConnect.mock.calls[0][0].port).toBe(port);
  });

  it("builds a password request with the host as typed and the name user@host", async () => {
    const { onConnect, user } = openDialog();
    await fillServer(user);
    await user.type(field("Password"), "secret");
    await user.click(screen.getByRole("button", { name: "Connect" }));
    expect(onConnect).toHaveBeenCalledExactlyOnceWith(
      { host: " host.example.com ", port: 22, username: "alice", authType: "password", password: "secret" },
      true,
      "alice@ host.example.com ",
    );
  });

  it.each([
    ["an empty pass phrase left out", "", {}],
    ["a pass phrase", "phrase", { passphrase: "phrase" }],
  ])("builds a key request with %s, keeping the hidden password out", async (_case, passphrase, expected) => {
    const { onConnect, user } = openDialog();
    await fillServer(user);
    await user.type(field("Password"), "typed before switching");
    await user.click(screen.getByRole("button", { name: "Private Key" }));
    expect(field("Private Key")).toHaveValue("~/.ssh/id_rsa");
    if (passphrase) await user.type(field("Key Passphrase (optional)"), passphrase);
    await user.type(screen.getByPlaceholderText("Server Name"), "  My box  ");
    await user.click(screen.getByRole("button", { name: "Connect" }));
    expect(onConnect).toHaveBeenCalledExactlyOnceWith(
      { host: " host.example.com ", port: 22, username: "alice", authType: "key", keyPath: "~/.ssh/id_rsa", ...expected },
      true,
      "My box",
    );
  });

  it("keeps what was typed in a hidden field when switching back", async () => {
    const { user } = openDialog();
    await user.type(field("Password"), "secret");
    await user.click(screen.getByRole("button", { name: "Private Key" }));
    await user.click(screen.getByRole("button", { name: "Password" }));
    expect(field("Password")).toHaveValue("secret");
  });

  it("asks for no saving when the box is off, and hides the name", async () => {
    const { onConnect, user } = openDialog();
    await fillServer(user);
    await user.type(field("Password"), "secret");
    await user.click(screen.getByRole("checkbox", { name: "Save this server" }));
    expect(screen.queryByPlaceholderText("Server Name")).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Connect" }));
    expect(onConnect.mock.calls[0][1]).toBe(false);
  });

  it("stops at the web view's validation while a required field is empty", async () => {
    const { onConnect, user } = openDialog();
    await fillServer(user);
    await user.click(screen.getByRole("button", { name: "Connect" }));
    expect(onConnect).not.toHaveBeenCalled();
  });

  it("pre-filled with a key server: its values, no save box, no saving, connectable at once", async () => {
    const { onConnect, user } = openDialog({ prefillServer: keyServer });
    expect(screen.getByRole("heading", { name: "Edit Connection" })).toBeInTheDocument();
    expect(screen.queryByRole("checkbox")).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Connect" }));
    expect(onConnect).toHaveBeenCalledExactlyOnceWith(
      { host: "web.example.com", port: 2222, username: "deploy", authType: "key", keyPath: "~/.ssh/id_ed25519" },
      false,
      "web",
    );
  });

  it("pre-filled with a password server: the password must be typed, and key shows the default path", async () => {
    const { onConnect, user } = openDialog({
      prefillServer: { ...keyServer, authType: "password", keyPath: undefined },
    });
    await user.click(screen.getByRole("button", { name: "Connect" }));
    expect(onConnect).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Private Key" }));
    expect(field("Private Key")).toHaveValue("~/.ssh/id_rsa");
  });

  it("while connecting disables everything and shows ...; the error is shown unchanged", () => {
    openDialog({ isConnecting: true, error: "Failed to connect: Connection refused (os error 111)" });
    for (const control of [...screen.getAllByRole("textbox"), ...screen.getAllByRole("button"), screen.getByRole("checkbox")]) {
      expect(control).toBeDisabled();
    }
    expect(screen.getByRole("button", { name: "..." })).toBeDisabled();
    expect(screen.getByText("Failed to connect: Connection refused (os error 111)")).toBeInTheDocument();
  });

  it("closes only by Cancel: Escape and a click on the overlay do nothing", async () => {
    const { onCancel, user, container } = openDialog();
    await user.keyboard("{Escape}");
    await user.click(container.querySelector(".dialog-overlay")!);
    expect(onCancel).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onCancel).toHaveBeenCalledOnce();
  });
});
