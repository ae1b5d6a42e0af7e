import type { FitAddon } from "@xterm/addon-fit";
import { Terminal } from "@xterm/xterm";
import "@xterm/xterm/css/xterm.css";
import { memo, useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { handleClipboardKey } from "./clipboardKeys";
import { showCursorOnFullReset } from "./fullReset";
import { loadTerminalAddons } from "./terminalAddons";
import { listenSshClosed, listenSshData, sshResize, sshWrite } from "./terminalCommands";
import { TERMINAL_OPTIONS } from "./terminalOptions";

export interface TerminalViewProps {
  connectionId: string;
  onClose: () => void;
  isActive: boolean;
}

const FIRST_FIT_DELAY_MS = 100;
const ACTIVATION_DELAY_MS = 50;
const CLOSED_LINE = "\r\n\x1b[31mConnection closed.\x1b[0m\r\n";

function TerminalViewComponent({ connectionId, onClose, isActive }: TerminalViewProps) {
  const containerRef = useRef<HTMLDivElement>(null);
  const terminalRef = useRef<Terminal | null>(null);
  const fitAddonRef = useRef<FitAddon | null>(null);
  const onCloseRef = useRef(onClose);
  const isActiveRef = useRef(isActive);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
    isActiveRef.current = isActive;
  });

  const fitAndResize = useCallback(() => {
    const terminal = terminalRef.current;
    const fitAddon = fitAddonRef.current;
    const container = containerRef.current;
    // A hidden view measures a few columns at most; sending that would reflow the server's screen.
    if (!terminal || !fitAddon || !container || !isActiveRef.current) {
      return;
    }
    if (container.clientWidth === 0 || container.clientHeight === 0) {
      return;
    }
    try {
      fitAddon.fit();
      sshResize(connectionId, terminal.cols, terminal.rows).catch((error: unknown) =>
        console.error("Resize error:", error),
      );
    } catch (error) {
      console.error("Resize error:", error);
    }
  }, [connectionId]);

  useEffect(() => {
    const container = containerRef.current;
    if (!container || terminalRef.current) {
      return;
    }
    const terminal = new Terminal(TERMINAL_OPTIONS);
    const fitAddon = loadTerminalAddons(terminal);
    showCursorOnFullReset(terminal);
    terminal.open(container);
    terminalRef.current = terminal;
    fitAddonRef.current = fitAddon;

    const firstFit = setTimeout(fitAndResize, FIRST_FIT_DELAY_MS);

    const send = (bytes: Uint8Array) =>
      sshWrite(connectionId, bytes).catch((error: unknown) => console.error("Write error:", error));
    const encoder = new TextEncoder();
    const inputs = [
      terminal.onData((data) => send(encoder.encode(data))),
      // Reports the terminal makes as single bytes (old mouse modes).
      terminal.onBinary((data) => send(Uint8Array.from(data, (char) => char.charCodeAt(0) & 0xff))),
    ];
    terminal.attachCustomKeyEventHandler((event) => handleClipboardKey(event, terminal));

    let removed = false;
    const stopListening: Array<() => void> = [];
    const keep = (registration: Promise<() => void>) => {
      void registration.then((stop) => (removed ? stop() : stopListening.push(stop)));
    };
    // Output counts as written once the terminal has parsed it, or once the view is gone.
    const writing = new Set<() => void>();
    keep(
      listenSshData(connectionId, (data) => {
        if (removed) return;
        return new Promise<void>((resolve) => {
          const written = () => writing.delete(written) && resolve();
          writing.add(written);
          terminal.write(data, written);
        });
      }),
    );
    keep(
      listenSshClosed(connectionId, () => {
        if (removed) return;
        terminal.write(CLOSED_LINE);
        onCloseRef.current();
      }),
    );

    const observer = new ResizeObserver(() => fitAndResize());
    observer.observe(container);

    return () => {
      removed = true;
      clearTimeout(firstFit);
      observer.disconnect();
      stopListening.forEach((stop) => stop());
      inputs.forEach((input) => input.dispose());
      terminal.dispose();
      writing.forEach((written) => written());
      terminalRef.current = null;
      fitAddonRef.current = null;
    };
  }, [connectionId, fitAndResize]);

  useEffect(() => {
    if (!isActive) {
      return;
    }
    const timer = setTimeout(() => {
      fitAndResize();
      terminalRef.current?.focus();
    }, ACTIVATION_DELAY_MS);
    return () => clearTimeout(timer);
  }, [isActive, fitAndResize]);

  return (
    <div
      ref={containerRef}
      className="terminal-view"
      style={{ width: "100%", height: "100%", display: isActive ? "block" : "none" }}
    />
  );
}

/** One connection's terminal; stays mounted, hidden or shown, for its tab's life. */
export const TerminalView = memo(TerminalViewComponent);
