// Reads and writes of the clipboard history table.
import { DatabaseClient, getDatabase } from '../../lib/database';
import { parseLeadingInteger } from '../../lib/leadingInteger';
import type { ClipboardEntry } from '../../lib/types';

const DEFAULT_HISTORY_LIMIT = 500;

/** Pinned first, then newest first; a non-blank query searches text rows. */
export async function getClipboardHistory(query = '', limit = 100, offset = 0): Promise<ClipboardEntry[]> {
  const db = await getDatabase();
  if (query.trim() !== '') {
    return db.select<ClipboardEntry>(
      'SELECT * FROM clipboard_history WHERE content_type = \'text\' AND content LIKE $1 ORDER BY is_pinned DESC, created_at DESC LIMIT $2 OFFSET $3',
      ['%' + query + '%', limit, offset],
    );
  }
  return db.select<ClipboardEntry>(
    'SELECT * FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC LIMIT $1 OFFSET $2',
    [limit, offset],
  );
}

/**
 * What the history view lists: the rows of getClipboardHistory, except that
 * an image row comes without its full picture. A listing of 200 rows that
 * holds a few dozen screenshots would otherwise carry hundreds of megabytes
 * through the bridge into the page, for rows that only show a thumbnail.
 */
export async function getClipboardListing(query = '', limit = 100): Promise<ClipboardEntry[]> {
  // A search lists text rows only: there is no picture to leave out.
  if (query.trim() !== '') return getClipboardHistory(query, limit);
  const db = await getDatabase();
  return db.select<ClipboardEntry>(
    "SELECT id, CASE WHEN content_type = 'image' THEN '' ELSE content END AS content, content_type, preview, content_hash, is_pinned, created_at, content_type = 'image' AS content_omitted FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC LIMIT $1",
    [limit],
  );
}

/** The entry's whole content, read back when the listing left it out. */
export async function readFullContent(entry: ClipboardEntry): Promise<string> {
  if (!entry.content_omitted) return entry.content;
  const db = await getDatabase();
  const rows = await db.select<{ content: string }>('SELECT content FROM clipboard_history WHERE id = $1', [entry.id]);
  const row = rows[0];
  if (!row) throw 'The entry is no longer in the history';
  return row.content;
}

async function storeCapture(
  content: string,
  contentType: string,
  preview: string | null,
  contentHash: string,
): Promise<ClipboardEntry> {
  const db = await getDatabase();
  const found = await db.select<{ id: number; is_pinned: number }>(
    'SELECT id, is_pinned FROM clipboard_history WHERE content_hash = $1 LIMIT 1',
    [contentHash],
  );
  const existing = found[0];
  if (existing) {
    await db.execute(
      'UPDATE clipboard_history SET content = $1, preview = $2, created_at = datetime(\'now\', \'localtime\') WHERE id = $3',
      [content, preview, existing.id],
    );
    return {
      id: existing.id,
      content,
      content_type: contentType,
      preview,
      content_hash: contentHash,
      is_pinned: existing.is_pinned,
      created_at: new Date().toISOString(),
    };
  }
  const inserted = await db.execute(
    'INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ($1, $2, $3, $4)',
    [content, contentType, preview, contentHash],
  );
  await trimHistory(db);
  return {
    id: Number(inserted.lastInsertId),
    content,
    content_type: contentType,
    preview,
    content_hash: contentHash,
    is_pinned: false,
    created_at: new Date().toISOString(),
  };
}

// The lookup and the insert are separate statements. Two captures of the
// same content in flight at once would both find no row and both insert, so
// upserts run one after another.
let upsertQueue: Promise<unknown> = Promise.resolve();

/** Inserts new content, or refreshes the row that holds the same hash. */
export function upsertClipboardEntry(
  content: string,
  contentType: string,
  preview: string | null,
  contentHash: string,
): Promise<ClipboardEntry> {
  const result = upsertQueue.then(() => storeCapture(content, contentType, preview, contentHash));
  upsertQueue = result.catch(() => undefined);
  return result;
}

/** Deletes the oldest unpinned rows beyond the stored history limit. */
export async function trimHistory(db: DatabaseClient): Promise<void> {
  const rows = await db.select<{ value: string }>("SELECT value FROM settings WHERE key = 'history_limit'");
  const stored = rows[0];
  // A value that does not begin with a number travels as null, and the
  // database refuses the statement: the row just inserted stays.
  const limit = stored ? parseLeadingInteger(String(stored.value)) : DEFAULT_HISTORY_LIMIT;
  await db.execute(
    'DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN ( SELECT id FROM clipboard_history WHERE is_pinned = 0 ORDER BY created_at DESC LIMIT $1 )',
    [limit],
  );
}

export async function deleteClipboardEntry(id: number): Promise<void> {
  const db = await getDatabase();
  await db.execute('DELETE FROM clipboard_history WHERE id = $1', [id]);
}

export async function toggleClipboardPin(id: number): Promise<void> {
  const db = await getDatabase();
  await db.execute(
    'UPDATE clipboard_history SET is_pinned = CASE WHEN is_pinned = 1 THEN 0 ELSE 1 END WHERE id = $1',
    [id],
  );
}

export async function clearUnpinnedHistory(): Promise<void> {
  const db = await getDatabase();
  await db.execute('DELETE FROM clipboard_history WHERE is_pinned = 0');
}
