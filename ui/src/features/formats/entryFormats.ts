// What an entry offered beside its content (the HTML of formatted text, a
// copy of files' own bytes), kept in entry_formats to be offered again when
// the entry is chosen.
import { getDatabase } from '../../lib/database';
import { invoke } from '../../lib/ipc';

/** Target ("text/html", "text/uri-list", …) to the bytes as text. */
export type EntryFormats = Record<string, string>;

export const HTML_TARGET = 'text/html';

/**
 * Replaces the entry's formats with those of its latest copy. A copy with
 * none leaves them: the same text copied plain (or chosen with
 * Ctrl+Shift+Enter, which the core then reads back) keeps its formatting
 * in the history, and Ctrl+Shift+Enter is there for the text alone.
 */
export async function saveEntryFormats(entryId: number, formats: EntryFormats | undefined): Promise<void> {
  if (!formats || Object.keys(formats).length === 0) return;
  const db = await getDatabase();
  await db.execute('DELETE FROM entry_formats WHERE entry_id = $1', [entryId]);
  for (const [target, data] of Object.entries(formats ?? {})) {
    await db.execute('INSERT OR REPLACE INTO entry_formats (entry_id, target, data) VALUES ($1, $2, $3)', [entryId, target, data]);
  }
}

export async function readEntryFormats(entryId: number): Promise<EntryFormats> {
  const db = await getDatabase();
  const rows = await db.select<{ target: string; data: string }>(
    'SELECT target, data FROM entry_formats WHERE entry_id = $1 ORDER BY target',
    [entryId],
  );
  const formats: EntryFormats = {};
  for (const row of rows) formats[row.target] = row.data;
  return formats;
}

/** The entry's HTML, or null when it has none. */
export async function readEntryHtml(entryId: number): Promise<string | null> {
  const db = await getDatabase();
  const rows = await db.select<{ data: string }>('SELECT data FROM entry_formats WHERE entry_id = $1 AND target = $2', [
    entryId,
    HTML_TARGET,
  ]);
  return rows[0]?.data ?? null;
}

/** Whether each path names an existing file or folder (the core looks; nothing is read). */
export async function pathsExist(paths: string[]): Promise<boolean[]> {
  return invoke<boolean[]>('paths_exist', { paths });
}
