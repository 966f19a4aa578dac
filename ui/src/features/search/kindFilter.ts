// The filter by kind above the history: All, Text, Images, Links (a text
// that is one URL).
import type { EntryKind } from '../../lib/types';

export const ENTRY_KINDS: readonly { kind: EntryKind; label: string }[] = [
  { kind: 'all', label: 'All' },
  { kind: 'text', label: 'Text' },
  { kind: 'image', label: 'Images' },
  { kind: 'link', label: 'Links' },
];

/** The kind one step left (-1) or right (+1), wrapping around. */
export function neighbourKind(kind: EntryKind, step: -1 | 1): EntryKind {
  const at = ENTRY_KINDS.findIndex((k) => k.kind === kind);
  const next = (at + step + ENTRY_KINDS.length) % ENTRY_KINDS.length;
  return ENTRY_KINDS[next]?.kind ?? 'all';
}

/** The SQL condition on clipboard_history for a kind; empty for All. */
export function kindCondition(kind: EntryKind): string {
  switch (kind) {
    case 'text':
      return "content_type = 'text'";
    case 'image':
      return "content_type = 'image'";
    case 'link':
      return "content_type = 'text' AND is_single_link(content)";
    default:
      return '';
  }
}

/** The core's is_single_link, for a capture shown before it is read back. */
export function looksLikeSingleLink(text: string): boolean {
  const trimmed = text.trim();
  return trimmed.length <= 8192 && /^(https?:\/\/|ftp:\/\/|file:\/\/|mailto:|www\.)\S+$/i.test(trimmed);
}
