// Reads and writes of the clipboard history table.
import { DatabaseClient, getDatabase, HELD_CAPTURE_MISSING, type SqlValue } from '../../lib/database';
import { parseLeadingInteger } from '../../lib/leadingInteger';
import type { ClipboardEntry, EntryKind } from '../../lib/types';
import { readEntryFormats, saveEntryFormats, type EntryFormats } from '../formats/entryFormats';
import { kindCondition } from '../search/kindFilter';
import { searchExcerpt, searchStatement } from '../search/searchSql';

const DEFAULT_HISTORY_LIMIT = 500;

// The application an entry came from, kept beside it (null when unknown).
const SOURCE_APP = '(SELECT app FROM entry_source WHERE entry_source.entry_id = clipboard_history.id) AS source_app';

// Newest first within each group; ids break the ties of captures made in
// the same second (created_at has one-second resolution), newest id first.
const LISTING_ORDER = 'ORDER BY is_pinned DESC, created_at DESC, id DESC';

/** Pinned first, then newest first; a non-blank query searches as the listing does. */
export async function getClipboardHistory(query = '', limit = 100, offset = 0): Promise<ClipboardEntry[]> {
  const db = await getDatabase();
  if (query.trim() !== '') {
    return db.select<ClipboardEntry>(
      searchStatement(`clipboard_history.*, ${SOURCE_APP}`, '$1', '$2 OFFSET $3'),
      [query, limit, offset],
    );
  }
  return db.select<ClipboardEntry>(`SELECT *, ${SOURCE_APP} FROM clipboard_history ${LISTING_ORDER} LIMIT $1 OFFSET $2`, [
    limit,
    offset,
  ]);
}

// A row as the list shows it: a text that has a preview (over 200
// characters) and every image come without their content, which stays in
// the database until a copy, a save or the preview card asks for it.
const LISTING_COLUMNS =
  `id, CASE WHEN content_type = 'text' AND preview IS NULL THEN content ELSE '' END AS content, content_type, preview, content_hash, is_pinned, created_at, (content_type <> 'text' OR preview IS NOT NULL) AS content_omitted, ${SOURCE_APP}`;

/**
 * What the history view lists: the rows of getClipboardHistory without their
 * big content. A listing of 200 rows that holds a few dozen screenshots or a
 * 100 MB text would otherwise carry hundreds of megabytes through the bridge
 * into the page, for rows that only show a preview or a thumbnail. A search
 * (the core's: words in any order, any case, small typos, images by their
 * text) also brings each row's excerpt around its first match; `kind`
 * narrows the list to texts, images or links.
 */
export async function getClipboardListing(query = '', limit = 100, kind: EntryKind = 'all', offset = 0): Promise<ClipboardEntry[]> {
  const db = await getDatabase();
  const narrowed = kindCondition(kind);
  if (query.trim() !== '') {
    return db.select<ClipboardEntry>(
      searchStatement(`${LISTING_COLUMNS}, ${searchExcerpt('$1')} AS match_excerpt`, '$1', '$2 OFFSET $3', narrowed),
      [query, limit, offset],
    );
  }
  const where = narrowed === '' ? '' : `WHERE ${narrowed} `;
  return db.select<ClipboardEntry>(`SELECT ${LISTING_COLUMNS} FROM clipboard_history ${where}${LISTING_ORDER} LIMIT $1 OFFSET $2`, [
    limit,
    offset,
  ]);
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

// Contents the core announced in a clipboard-changed event and still holds,
// by hash. The upsert of exactly that content sends the hash in its place.
const announcedContents = new Map<string, string>();

/** Tells the data layer that the core holds this content from its event. */
export function noteAnnouncedCapture(contentHash: string, content: string): void {
  announcedContents.set(contentHash, content);
}

/**
 * Runs a statement that binds `content`: by reference when the core holds
 * it, else (or when it turns out not to, evicted or restarted) by value.
 */
async function withContent<T>(
  content: string,
  contentHash: string,
  run: (content: SqlValue) => Promise<T>,
): Promise<T> {
  if (announcedContents.get(contentHash) !== content) return run(content);
  try {
    return await run({ held_capture: contentHash });
  } catch (failure) {
    if (failure !== HELD_CAPTURE_MISSING) throw failure;
    announcedContents.delete(contentHash);
    return run(content);
  }
}

async function storeCapture(
  content: string,
  contentType: string,
  preview: string | null,
  contentHash: string,
): Promise<ClipboardEntry> {
  try {
    return await storeCaptureOnce(content, contentType, preview, contentHash);
  } finally {
    if (announcedContents.get(contentHash) === content) announcedContents.delete(contentHash);
  }
}

async function storeCaptureOnce(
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
    await withContent(content, contentHash, (value) =>
      db.execute(
        'UPDATE clipboard_history SET content = $1, preview = $2, created_at = datetime(\'now\', \'localtime\') WHERE id = $3',
        [value, preview, existing.id],
      ),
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
  const inserted = await withContent(content, contentHash, (value) =>
    db.execute('INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ($1, $2, $3, $4)', [
      value,
      contentType,
      preview,
      contentHash,
    ]),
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

async function storedHistoryLimit(db: DatabaseClient): Promise<number | null> {
  const rows = await db.select<{ value: string }>("SELECT value FROM settings WHERE key = 'history_limit'");
  const stored = rows[0];
  return stored ? parseLeadingInteger(String(stored.value)) : DEFAULT_HISTORY_LIMIT;
}

/** The ids of the unpinned rows the trim after one more insert would delete. */
export async function rowsTheNextTrimTakes(): Promise<number[]> {
  const db = await getDatabase();
  const limit = await storedHistoryLimit(db);
  if (limit === null || !Number.isFinite(limit)) return [];
  const rows = await db.select<{ id: number }>(
    `SELECT id FROM clipboard_history WHERE is_pinned = 0 ${LISTING_ORDER} LIMIT -1 OFFSET $1`,
    [Math.max(limit - 1, 0)],
  );
  return rows.map((row) => row.id);
}

/** Deletes the oldest unpinned rows beyond the stored history limit. */
export async function trimHistory(db: DatabaseClient): Promise<void> {
  // A value that does not begin with a number travels as null, and the
  // database refuses the statement: the row just inserted stays.
  const limit = await storedHistoryLimit(db);
  await db.execute(
    `DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN ( SELECT id FROM clipboard_history WHERE is_pinned = 0 ${LISTING_ORDER} LIMIT $1 )`,
    [limit],
  );
}

/** Why the history can only be read (a read-only file system, say), or null. */
export async function getHistoryReadOnlyReason(): Promise<string | null> {
  const db = await getDatabase();
  return (await db.status()).read_only;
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

/** A history row with every column and its formats, as a delete keeps it for Undo. */
export interface StoredEntry {
  /** What it offered beside its content (they leave with the row). */
  formats?: EntryFormats;
  id: number;
  content_type: string;
  preview: string | null;
  content_hash: string;
  is_pinned: number;
  created_at: string;
  content: string;
  source_app?: string | null;
}

export async function readStoredEntry(id: number): Promise<StoredEntry | null> {
  const db = await getDatabase();
  const rows = await db.select<StoredEntry>(
    `SELECT id, content_type, preview, content_hash, is_pinned, created_at, content, ${SOURCE_APP} FROM clipboard_history WHERE id = $1`,
    [id],
  );
  const row = rows[0];
  if (!row) return null;
  return { ...row, formats: await readEntryFormats(id) };
}

/**
 * Puts a deleted row back as it was (id, pin, time, content); false when it
 * is back already or its content was copied again meanwhile (a newer row
 * holds its hash, and one row per content is the rule).
 */
export async function restoreClipboardEntry(row: StoredEntry): Promise<boolean> {
  const db = await getDatabase();
  const again = await db.select<{ id: number }>('SELECT id FROM clipboard_history WHERE content_hash = $1 OR id = $2 LIMIT 1', [
    row.content_hash,
    row.id,
  ]);
  if (again.length > 0) return false;
  await db.execute(
    'INSERT INTO clipboard_history (id, content_type, preview, content_hash, is_pinned, created_at, content) VALUES ($1, $2, $3, $4, $5, $6, $7)',
    [row.id, row.content_type, row.preview, row.content_hash, row.is_pinned, row.created_at, row.content],
  );
  await saveEntryFormats(row.id, row.formats);
  // The source left with the row; it comes back with it.
  if (row.source_app) {
    await db.execute('INSERT OR REPLACE INTO entry_source (entry_id, app) VALUES ($1, $2)', [row.id, row.source_app]);
  }
  return true;
}
