import { useState, type FormEvent } from "react";
import type { UiTexts } from "../i18n/uiTexts";
import type { ConnectionRequest } from "./connectionRequest";
import type { AuthType, SavedServer } from "./savedServers";

export interface ConnectionDialogProps {
  onConnect: (request: ConnectionRequest, save: boolean, serverName: string) => void;
  onCancel: () => void;
  isConnecting: boolean;
  error?: string | null;
  prefillServer?: SavedServer | null;
  t: UiTexts;
}

const DEFAULT_KEY_PATH = "~/.ssh/id_rsa";

/** The port field's text as a base-10 integer: an optional sign and the leading digits. */
export const parsePort = (text: string) => parseInt(text, 10);

export function ConnectionDialog({ onConnect, onCancel, isConnecting, error, prefillServer, t }: ConnectionDialogProps) {
  const prefilled = Boolean(prefillServer);
  const [host, setHost] = useState(prefillServer?.host ?? "");
  const [port, setPort] = useState(prefillServer ? String(prefillServer.port) : "22");
  const [username, setUsername] = useState(prefillServer?.username ?? "");
  const [authType, setAuthType] = useState<AuthType>(prefillServer?.authType ?? "password");
  const [password, setPassword] = useState("");
  const [keyPath, setKeyPath] = useState(
    typeof prefillServer?.keyPath === "string" && prefillServer.keyPath ? prefillServer.keyPath : DEFAULT_KEY_PATH,
  );
  const [passphrase, setPassphrase] = useState("");
  const [saveServer, setSaveServer] = useState(!prefilled);
  const [serverName, setServerName] = useState(prefillServer?.name ?? "");

  const handleSubmit = (event: FormEvent) => {
    event.preventDefault();
    const request: ConnectionRequest = {
      host,
      port: parsePort(port),
      username,
      authType,
      ...(authType === "password" ? { password } : { keyPath, ...(passphrase && { passphrase }) }),
    };
    const name = serverName.trim() || `${username}@${host}`;
    onConnect(request, saveServer && !prefilled, name);
  };

  const toggleClass = (kind: AuthType) => (authType === kind ? "toggle-btn active" : "toggle-btn");

  return (
    <div className="dialog-overlay">
      <div className="dialog" role="dialog" aria-modal="true" aria-labelledby="connection-dialog-title">
        <h2 id="connection-dialog-title">{prefilled ? t.editConnection : t.newConnectionTitle}</h2>
        {error && <div className="error-message">{error}</div>}
        <form onSubmit={handleSubmit}>
          <div className="form-row">
            <div className="form-group host-group">
              <label htmlFor="host">{t.host}</label>
              <input
                id="host"
                type="text"
                value={host}
                onChange={(event) => setHost(event.target.value)}
                placeholder="example.com or IP"
                required
                disabled={isConnecting}
              />
            </div>
            <div className="form-group port-group">
              <label htmlFor="port">{t.port}</label>
              <input
                id="port"
                type="number"
                value={port}
                onChange={(event) => setPort(event.target.value)}
                placeholder="22"
                required
                disabled={isConnecting}
              />
            </div>
          </div>
          <div className="form-group">
            <label htmlFor="username">{t.username}</label>
            <input
              id="username"
              type="text"
              value={username}
              onChange={(event) => setUsername(event.target.value)}
              placeholder="root"
              required
              disabled={isConnecting}
            />
          </div>
          <div className="form-group">
            <label id="auth-method-label">{t.authMethod}</label>
            <div className="auth-toggle" role="group" aria-labelledby="auth-method-label">
              <button
                type="button"
                className={toggleClass("password")}
                aria-pressed={authType === "password"}
                onClick={() => setAuthType("password")}
                disabled={isConnecting}
              >
                {t.password}
              </button>
              <button
                type="button"
                className={toggleClass("key")}
                aria-pressed={authType === "key"}
                onClick={() => setAuthType("key")}
                disabled={isConnecting}
              >
                {t.privateKey}
              </button>
            </div>
          </div>
          {authType === "password" ? (
            <div className="form-group">
              <label htmlFor="password">{t.password}</label>
              <input
                id="password"
                type="password"
                value={password}
                onChange={(event) => setPassword(event.target.value)}
                placeholder="Enter password"
                required
                disabled={isConnecting}
              />
            </div>
          ) : (
            <>
              <div className="form-group">
                <label htmlFor="keyPath">{t.privateKey}</label>
                <input
                  id="keyPath"
                  type="text"
                  value={keyPath}
                  onChange={(event) => setKeyPath(event.target.value)}
                  placeholder="~/.ssh/id_rsa"
                  required
                  disabled={isConnecting}
                />
              </div>
              <div className="form-group">
                <label htmlFor="passphrase">Key Passphrase (optional)</label>
                <input
                  id="passphrase"
                  type="password"
                  value={passphrase}
                  onChange={(event) => setPassphrase(event.target.value)}
                  placeholder="Leave empty if none"
                  disabled={isConnecting}
                />
              </div>
            </>
          )}
          {!prefilled && (
            <div className="form-group save-server-group">
              <label className="checkbox-label">
                <input
                  type="checkbox"
                  checked={saveServer}
                  onChange={(event) => setSaveServer(event.target.checked)}
                  disabled={isConnecting}
                />
                {t.saveServer}
              </label>
              {saveServer && (
                <input
                  type="text"
                  className="server-name-input"
                  aria-label={t.serverName}
                  value={serverName}
                  onChange={(event) => setServerName(event.target.value)}
                  placeholder={t.serverName}
                  disabled={isConnecting}
                />
              )}
            </div>
          )}
          <div className="dialog-buttons">
            <button type="button" className="btn-cancel" onClick={onCancel} disabled={isConnecting}>
              {t.cancel}
            </button>
            <button type="submit" className="btn-connect" disabled={isConnecting}>
              {isConnecting ? "..." : t.connect}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}
