// The whole content of image rows the page has read back. The listing
// leaves pictures in the database, but a row the trim has removed stays
// listed until the list reloads and must stay usable: its copy and its card
// fall back to the content kept here. Kept only for the rows of the list on
// show; a reload forgets the rest.
//
// Two kinds of keeping: what the trim is about to take is kept until the
// list reloads (the database no longer has it); what was read for the card,
// a copy or a save is kept only while the panel is shown, since the trim
// reads its rows first anyway, and a screenshot's base64 text is megabytes
// the hidden panel need not hold.
import type { ClipboardEntry } from '../../lib/types';
import { readFullContent } from './api';

// By id and hash: SQLite may give a freed id to a new row.
const taken = new Map<string, string>();
const read = new Map<string, string>();
const keyOf = (entry: Pick<ClipboardEntry, 'id' | 'content_hash'>) => `${entry.id}:${entry.content_hash}`;

/**
 * Reads and keeps the content of the listed rows among `doomedIds` (the rows
 * the next trim deletes), so they stay usable until the list reloads.
 */
export async function keepRowsTheTrimTakes(listed: readonly ClipboardEntry[], doomedIds: readonly number[]): Promise<void> {
  if (doomedIds.length === 0) return;
  const doomed = new Set(doomedIds);
  for (const entry of listed) {
    const key = keyOf(entry);
    if (!entry.content_omitted || !doomed.has(entry.id) || taken.has(key)) continue;
    taken.set(key, read.get(key) ?? (await readFullContent(entry)));
  }
}

/** Forgets what no listed row needs any more. */
export function keepOnlyListed(listed: readonly ClipboardEntry[]): void {
  const keys = new Set(listed.map(keyOf));
  for (const kept of [taken, read]) for (const key of kept.keys()) if (!keys.has(key)) kept.delete(key);
}

/** The panel hid: forgets what was read back only for the user to see or copy. */
export function forgetReadContents(): void {
  read.clear();
}

/**
 * The entry's whole content: from the database, else (the row is gone, the
 * trim took it) as the page last held it. Fails only when the page does not
 * hold it.
 */
export async function readListedContent(entry: ClipboardEntry): Promise<string> {
  if (!entry.content_omitted) return entry.content;
  const key = keyOf(entry);
  try {
    const content = await readFullContent(entry);
    read.set(key, content);
    return content;
  } catch (failure) {
    const held = taken.get(key) ?? read.get(key);
    if (held === undefined) throw failure;
    return held;
  }
}
