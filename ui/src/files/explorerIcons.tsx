// Icons of the file explorer.
import { LineIcon, type IconProps } from "../components/icons";

const FOLDER_FILL = "#f9e2af";

export const ChevronLeftIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <polyline points="15 18 9 12 15 6" />
  </LineIcon>
);

export const RefreshIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M21 12a9 9 0 1 1-2.64-6.36" />
    <polyline points="21 3 21 9 15 9" />
  </LineIcon>
);

export const UploadIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
    <polyline points="17 8 12 3 7 8" />
    <line x1="12" y1="3" x2="12" y2="15" />
  </LineIcon>
);

export const DownloadIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
    <polyline points="7 10 12 15 17 10" />
    <line x1="12" y1="15" x2="12" y2="3" />
  </LineIcon>
);

export const PencilIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M17 3a2.83 2.83 0 1 1 4 4L7.5 20.5 2 22l1.5-5.5z" />
  </LineIcon>
);

export const EditFileIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M11 4H4a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2v-7" />
    <path d="M18.5 2.5a2.12 2.12 0 0 1 3 3L12 15l-4 1 1-4z" />
  </LineIcon>
);

export const TrashIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <polyline points="3 6 5 6 21 6" />
    <path d="M19 6l-1 14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2L5 6M10 11v6M14 11v6M9 6V4a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2" />
  </LineIcon>
);

export const FolderPlusIcon = ({ size }: IconProps) => (
  <LineIcon size={size}>
    <path d="M22 19a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h5l2 3h9a2 2 0 0 1 2 2z" />
    <line x1="12" y1="11" x2="12" y2="17" />
    <line x1="9" y1="14" x2="15" y2="14" />
  </LineIcon>
);

/** A folder filled in its fixed colour, without outline. */
export const FolderIcon = ({ size = 18 }: IconProps) => (
  <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
    <path d="M22 19a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h5l2 3h9a2 2 0 0 1 2 2z" fill={FOLDER_FILL} />
  </svg>
);

/** The outline of a page with a folded corner, in the colour of the file's kind. */
export const FileIcon = ({ size = 18, color }: IconProps & { color: string }) => (
  <svg
    width={size}
    height={size}
    viewBox="0 0 24 24"
    fill="none"
    stroke={color}
    strokeWidth={2}
    strokeLinecap="round"
    strokeLinejoin="round"
    aria-hidden="true"
  >
    <path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z" />
    <polyline points="14 2 14 8 20 8" />
  </svg>
);
