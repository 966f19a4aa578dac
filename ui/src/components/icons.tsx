// Line and filled icons drawn inline, so the page needs no image files.
// Each takes its size in pixels and paints in the current text colour.
import type { ReactNode } from 'react';

interface IconProps {
  size?: number;
  className?: string;
}

function lineIcon(paths: ReactNode, strokeWidth = 1.6) {
  return function LineIcon({ size = 16, className }: IconProps) {
    return (
      <svg
        width={size}
        height={size}
        viewBox="0 0 24 24"
        fill="none"
        stroke="currentColor"
        strokeWidth={strokeWidth}
        strokeLinecap="round"
        strokeLinejoin="round"
        className={className}
        aria-hidden="true"
        focusable="false"
      >
        {paths}
      </svg>
    );
  };
}

export const MagnifierIcon = lineIcon(
  <>
    <circle cx="10.5" cy="10.5" r="6.5" />
    <path d="M15.5 15.5 20 20" />
  </>,
  1.8,
);

export const ClipboardIcon = lineIcon(
  <>
    <rect x="5" y="4.5" width="14" height="16.5" rx="2.5" />
    <rect x="8.5" y="2.5" width="7" height="4" rx="1.2" />
    <path d="M8.5 11h7M8.5 15h5" />
  </>,
);

export const CardsIcon = lineIcon(
  <>
    <rect x="3.5" y="8" width="17" height="12.5" rx="2.5" />
    <path d="M6 5h12M8.5 2.5h7" />
  </>,
);

export const BookmarkIcon = lineIcon(<path d="M6.5 3.5h11a1 1 0 0 1 1 1v16l-6.5-4.5-6.5 4.5v-16a1 1 0 0 1 1-1Z" />, 1.8);

export const BinIcon = lineIcon(
  <>
    <path d="M4 6.5h16M9.5 6.5V4h5v2.5" />
    <path d="M6 6.5 7 20a1 1 0 0 0 1 1h8a1 1 0 0 0 1-1l1-13.5" />
    <path d="M10 10.5v6.5M14 10.5v6.5" />
  </>,
  1.8,
);

export const PencilSheetIcon = lineIcon(
  <>
    <path d="M11 4H5.5A1.5 1.5 0 0 0 4 5.5v13A1.5 1.5 0 0 0 5.5 20h13a1.5 1.5 0 0 0 1.5-1.5V13" />
    <path d="M17.6 3.4a2 2 0 0 1 2.9 2.9L12 14.8l-3.8 1 1-3.8Z" />
  </>,
  1.8,
);

export const GearIcon = lineIcon(
  <>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1Z" />
  </>,
);

export const FileIcon = lineIcon(
  <>
    <path d="M7 3.5h6.5l4.5 4.5v11.5a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1v-15a1 1 0 0 1 1-1Z" />
    <path d="M13.5 3.5V8H18" />
  </>,
  1.7,
);

export const CrossIcon = lineIcon(<path d="M6 6l12 12M18 6 6 18" />, 2);

export const CheckIcon = lineIcon(<path d="m5 12.5 4.5 4.5L19 7.5" />, 2.4);

export const PinOutlineIcon = lineIcon(
  <>
    <path d="M9 3.5h6l-1 5.5 3.5 3.5v1.5h-11V12.5L10 9Z" />
    <path d="M12 14v6.5" />
  </>,
  1.8,
);

/** The filled pin that marks a pinned row. */
export function PinFilledIcon({ size = 9, className }: IconProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="currentColor" className={className} aria-hidden="true" focusable="false">
      <path d="M8.5 2h7a1 1 0 0 1 1 1.2L15.4 9l3.8 3.6a1 1 0 0 1 .3.7V15a1 1 0 0 1-1 1H13v5.5a1 1 0 0 1-2 0V16H5.5a1 1 0 0 1-1-1v-1.7a1 1 0 0 1 .3-.7L8.6 9 7.5 3.2A1 1 0 0 1 8.5 2Z" />
    </svg>
  );
}
