// Icons of the file editor.
import { LineIcon, type IconProps } from "../components/icons";

export const SaveIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M19 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11l5 5v11a2 2 0 0 1-2 2z" />
    <polyline points="17 21 17 13 7 13 7 21" />
    <polyline points="7 3 7 8 15 8" />
  </LineIcon>
);

/** Turns while something is under way. */
export const SpinnerIcon = ({ size }: IconProps) => (
  <LineIcon size={size} className="spinning">
    <path d="M21 12a9 9 0 1 1-6.22-8.56" />
  </LineIcon>
);

export const AlertCircleIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <circle cx="12" cy="12" r="10" />
    <line x1="12" y1="8" x2="12" y2="12" />
    <line x1="12" y1="16" x2="12.01" y2="16" />
  </LineIcon>
);
