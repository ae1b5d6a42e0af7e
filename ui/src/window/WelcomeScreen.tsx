import { PlusIcon, PromptIcon } from "../components/icons";
import { PRODUCT_NAME } from "../config/product";

/** What the terminal area shows while no tab is open. */
export function WelcomeScreen({ onNewConnection }: { onNewConnection: () => void }) {
  return (
    <div className="welcome-screen">
      <div className="welcome-content">
        <div className="welcome-icon">
          <PromptIcon size={64} />
        </div>
        <h1>{PRODUCT_NAME}</h1>
        <p>A modern SSH terminal client</p>
        <button type="button" className="welcome-btn" onClick={onNewConnection}>
          <PlusIcon size={18} />
          New Connection
        </button>
      </div>
    </div>
  );
}
