import type { SavedServer } from "../servers/savedServers";

// A saved key-login server, as the store writes one.
export const savedWebServer: SavedServer = {
  name: "web",
  host: "web.example.com",
  port: 22,
  username: "deploy",
  authType: "key",
  keyPath: "~/.ssh/id_ed25519",
  id: "0b6f1c2e-8d1a-4e1b-9f6a-2c3d4e5f6a7b",
  createdAt: "2026-01-02T03:04:05.006Z",
};
