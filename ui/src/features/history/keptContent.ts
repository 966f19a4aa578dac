// The whole content of image rows the page has read back (for the card, a
// copy, a save, or because the next trim takes them). The
// listing leaves pictures in the database, but a row the trim has removed
// stays listed until the list reloads and must stay usable: its copy and
// its card fall back to the content kept here. Kept only for the rows of
// the list on show; a reload forgets the rest.
import type { ClipboardEntry } from '../../lib/types';
import { readFullContent } from './api';

// By id and hash: SQLite may give a freed id to a new row.
const kept = new Map<string, string>();
const keyOf = (entry: Pick<ClipboardEntry, 'id' | 'content_hash'>) => `${entry.id}:${entry.content_hash}`;

/**
 * Reads and keeps the content of the listed rows among `taken` (the rows the
 * next trim deletes), so they stay usable until the list reloads.
 */
export async function keepRowsTheTrimTakes(listed: readonly ClipboardEntry[], taken: readonly number[]): Promise<void> {
  if (taken.length === 0) return;
  const doomed = new Set(taken);
  for (const entry of listed) {
    if (!entry.content_omitted || !doomed.has(entry.id) || kept.has(keyOf(entry))) continue;
    kept.set(keyOf(entry), await readFullContent(entry));
  }
}

/** Forgets what no listed row needs any more. */
export function keepOnlyListed(listed: readonly ClipboardEntry[]): void {
  const keys = new Set(listed.map(keyOf));
  for (const key of kept.keys()) if (!keys.has(key)) kept.delete(key);
}

/**
 * The entry's whole content: from the database, else (the row is gone, the
 * trim took it) as the page last held it. Fails only when the page never
 * held it.
 */
export async function readListedContent(entry: ClipboardEntry): Promise<string> {
  if (!entry.content_omitted) return entry.content;
  try {
    const content = await readFullContent(entry);
    kept.set(keyOf(entry), content);
    return content;
  } catch (failure) {
    const held = kept.get(keyOf(entry));
    if (held === undefined) throw failure;
    return held;
  }
}
