/** One open terminal tab. It holds no password, pass phrase or key path. */
export interface TerminalTab {
  id: string;
  connectionId: string;
  title: string;
  host: string;
  username: string;
  connected: boolean;
  sftpConnected: boolean;
}
