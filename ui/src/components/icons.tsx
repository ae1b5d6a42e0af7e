// Line icons drawn in the current text colour.
import type { ReactNode } from "react";

export interface IconProps {
  size?: number;
}

export function LineIcon({ size = 16, className, children }: IconProps & { className?: string; children: ReactNode }) {
  return (
    <svg
      className={className}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const PromptIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <polyline points="4 17 10 11 4 5" />
    <line x1="12" y1="19" x2="20" y2="19" />
  </LineIcon>
);

export const SunIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <circle cx="12" cy="12" r="4" />
    <path d="M12 2v2M12 20v2M4.93 4.93l1.41 1.41M17.66 17.66l1.41 1.41M2 12h2M20 12h2M4.93 19.07l1.41-1.41M17.66 6.34l1.41-1.41" />
  </LineIcon>
);

export const MoonIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M21 12.79A9 9 0 1 1 11.21 3 7 7 0 0 0 21 12.79z" />
  </LineIcon>
);

export const MinimizeIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <line x1="6" y1="12" x2="18" y2="12" />
  </LineIcon>
);

export const MaximizeIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <rect x="6" y="6" width="12" height="12" rx="1" />
  </LineIcon>
);

export const CloseIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M18 6 6 18M6 6l12 12" />
  </LineIcon>
);

export const PaperPlaneIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M22 3 2 10.5l7 2.5 2.5 7L15 15l5 4z" />
    <path d="m9 13 13-10" />
  </LineIcon>
);

export const HeartIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M20.8 4.6a5.5 5.5 0 0 0-7.8 0L12 5.7l-1-1.1a5.5 5.5 0 0 0-7.8 7.8l1 1.1L12 21l7.8-7.5 1-1.1a5.5 5.5 0 0 0 0-7.8z" />
  </LineIcon>
);

export const PlusIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <line x1="12" y1="5" x2="12" y2="19" />
    <line x1="5" y1="12" x2="19" y2="12" />
  </LineIcon>
);

export const ServerIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <rect x="2" y="3" width="20" height="8" rx="2" />
    <rect x="2" y="13" width="20" height="8" rx="2" />
    <line x1="6" y1="7" x2="6.01" y2="7" />
    <line x1="6" y1="17" x2="6.01" y2="17" />
  </LineIcon>
);

export const TrashIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M3 6h18M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2M19 6l-1 14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2L5 6" />
  </LineIcon>
);

export const GearIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" />
  </LineIcon>
);

export const ChevronLeftIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <polyline points="15 18 9 12 15 6" />
  </LineIcon>
);

export const ChevronRightIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <polyline points="9 18 15 12 9 6" />
  </LineIcon>
);

export const FolderIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M22 19a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h5l2 3h9a2 2 0 0 1 2 2z" />
  </LineIcon>
);

export const NewWindowIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6" />
    <polyline points="15 3 21 3 21 9" />
    <line x1="10" y1="14" x2="21" y2="3" />
  </LineIcon>
);
