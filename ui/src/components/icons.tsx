// Line icons drawn in the current text colour.
import type { ReactNode } from "react";

export interface IconProps {
  size?: number;
}

export function LineIcon({ size = 16, children }: IconProps & { children: ReactNode }) {
  return (
    <svg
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
