#include "schema/migrations.h"

namespace orvane::schema {
namespace {

// Shipped text: its checksum is recorded in every database that ran it, so
// it must never change, not even in whitespace. A schema change is a new
// migration with a higher version. Every statement is idempotent, so a file
// that has the tables but lost its bookkeeping is migrated without loss.
constexpr const char* kCreateInitialTables = R"sql(
CREATE TABLE IF NOT EXISTS clipboard_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    content TEXT NOT NULL,
    content_type TEXT NOT NULL DEFAULT 'text',
    preview TEXT,
    content_hash TEXT NOT NULL DEFAULT '',
    is_pinned INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX IF NOT EXISTS idx_history_created ON clipboard_history(created_at DESC);
CREATE INDEX IF NOT EXISTS idx_history_pinned ON clipboard_history(is_pinned);
CREATE INDEX IF NOT EXISTS idx_history_hash ON clipboard_history(content_hash);
CREATE TABLE IF NOT EXISTS snippets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT NOT NULL,
    content TEXT NOT NULL,
    category TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
INSERT OR IGNORE INTO settings (key, value) VALUES ('history_limit', '500');
INSERT OR IGNORE INTO settings (key, value) VALUES ('global_shortcut', 'CmdOrCtrl+Shift+V');
INSERT OR IGNORE INTO settings (key, value) VALUES ('launch_at_login', 'false');
)sql";

// Shipped text too. Rebuilds the history with `content` last: every query
// filters and sorts on the small columns, and SQLite reads a row's columns in
// order, so with the content first it walked every screenshot's overflow
// pages to reach `is_pinned`. Ids, values and the AUTOINCREMENT high-water
// mark are carried over, so no id is ever reused. The listing index covers
// the listing order, the search's walk and the trim; it replaces the two
// single-column indexes it makes redundant.
constexpr const char* kContentLast = R"sql(
CREATE TABLE clipboard_history_v2 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    content_type TEXT NOT NULL DEFAULT 'text',
    preview TEXT,
    content_hash TEXT NOT NULL DEFAULT '',
    is_pinned INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
    content TEXT NOT NULL
);
INSERT INTO sqlite_sequence (name, seq)
    SELECT 'clipboard_history_v2', seq FROM sqlite_sequence WHERE name = 'clipboard_history';
INSERT INTO clipboard_history_v2 (id, content_type, preview, content_hash, is_pinned, created_at, content)
    SELECT id, content_type, preview, content_hash, is_pinned, created_at, content
    FROM clipboard_history ORDER BY id;
DROP TABLE clipboard_history;
ALTER TABLE clipboard_history_v2 RENAME TO clipboard_history;
CREATE INDEX idx_history_listing ON clipboard_history(is_pinned DESC, created_at DESC, id DESC);
CREATE INDEX idx_history_text ON clipboard_history(content_type, is_pinned DESC, created_at DESC, id DESC);
CREATE INDEX idx_history_hash ON clipboard_history(content_hash);
)sql";

// Shipped text too. The text read from images lives beside the history, one
// row per image entry once it has been read (`text` NULL and `failure` set
// when reading failed, so it is never tried again in a loop), and leaves
// with its entry. A table of its own rather than a column: a column would
// come after `content`, and reading it would walk every screenshot's pages.
constexpr const char* kImageText = R"sql(
CREATE TABLE IF NOT EXISTS image_text (
    entry_id INTEGER PRIMARY KEY,
    text TEXT,
    failure TEXT,
    read_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE TRIGGER IF NOT EXISTS image_text_leaves_with_entry AFTER DELETE ON clipboard_history
BEGIN
    DELETE FROM image_text WHERE entry_id = old.id;
END;
INSERT OR IGNORE INTO settings (key, value) VALUES ('find_text_in_images', 'true');
)sql";

// Sync's bookkeeping. Triggers record every change to the history and the
// snippets in an outbox, whoever made it (the page through the bridge, the
// command line, a capture), while a sync folder is set; the sync worker
// turns the outbox into this device's operations. Rows written while
// applying other devices' operations (`sync_applying` holds a row inside
// that transaction) are not recorded again. A delete of an unpinned row
// beyond the history limit is the trim, which stays local: it is recorded
// as 'trim', so the entry is not deleted elsewhere and not brought back
// here. Snippets get a random sync id beside them, which leaves with them.
constexpr const char* kSyncBookkeeping = R"sql(
CREATE TABLE IF NOT EXISTS sync_outbox (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL,
    ref TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sync_applying (busy INTEGER);
CREATE TABLE IF NOT EXISTS sync_entries (
    content_hash TEXT PRIMARY KEY,
    added TEXT,
    deleted TEXT,
    pin_changed TEXT,
    pinned INTEGER NOT NULL DEFAULT 0,
    trimmed TEXT
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sync_snippets (
    sync_id TEXT PRIMARY KEY,
    changed TEXT,
    deleted INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS snippet_sync_ids (
    snippet_id INTEGER PRIMARY KEY,
    sync_id TEXT NOT NULL UNIQUE
);
INSERT OR IGNORE INTO snippet_sync_ids (snippet_id, sync_id) SELECT id, lower(hex(randomblob(16))) FROM snippets;
CREATE TABLE IF NOT EXISTS sync_devices (
    device_id TEXT PRIMARY KEY,
    name TEXT,
    log_offset INTEGER NOT NULL DEFAULT 0,
    ops_applied INTEGER NOT NULL DEFAULT 0,
    last_activity TEXT,
    problem TEXT
);
CREATE TABLE IF NOT EXISTS sync_local (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE VIEW IF NOT EXISTS sync_recording AS
    SELECT 1 AS on_ FROM settings WHERE key = 'sync_folder' AND value <> ''
    AND NOT EXISTS (SELECT 1 FROM sync_applying);
CREATE TRIGGER IF NOT EXISTS sync_entry_added AFTER INSERT ON clipboard_history
WHEN EXISTS (SELECT 1 FROM sync_recording)
BEGIN
    INSERT INTO sync_outbox (kind, ref) VALUES ('add', new.content_hash);
END;
CREATE TRIGGER IF NOT EXISTS sync_entry_refreshed AFTER UPDATE OF content, created_at ON clipboard_history
WHEN EXISTS (SELECT 1 FROM sync_recording)
BEGIN
    INSERT INTO sync_outbox (kind, ref) VALUES ('add', new.content_hash);
END;
CREATE TRIGGER IF NOT EXISTS sync_entry_pinned AFTER UPDATE OF is_pinned ON clipboard_history
WHEN old.is_pinned IS NOT new.is_pinned AND EXISTS (SELECT 1 FROM sync_recording)
BEGIN
    INSERT INTO sync_outbox (kind, ref) VALUES (CASE WHEN new.is_pinned THEN 'pin' ELSE 'unpin' END, new.content_hash);
END;
CREATE TRIGGER IF NOT EXISTS sync_entry_deleted AFTER DELETE ON clipboard_history
WHEN EXISTS (SELECT 1 FROM settings WHERE key = 'sync_folder' AND value <> '')
BEGIN
    INSERT INTO sync_outbox (kind, ref)
    SELECT CASE WHEN trimmed THEN 'trim' ELSE 'delete' END, old.content_hash
    FROM (SELECT old.is_pinned = 0 AND (
              SELECT count(*) FROM clipboard_history h
              WHERE h.is_pinned = 0 AND (h.created_at > old.created_at OR (h.created_at = old.created_at AND h.id > old.id))
          ) >= coalesce(
              (SELECT CASE WHEN ltrim(value) GLOB '[0-9]*' AND ltrim(value) NOT GLOB '0[xX]*'
                           THEN CAST(value AS INTEGER) END
               FROM settings WHERE key = 'history_limit'),
              CASE WHEN EXISTS (SELECT 1 FROM settings WHERE key = 'history_limit') THEN NULL ELSE 500 END
          ) AS trimmed)
    WHERE trimmed OR NOT EXISTS (SELECT 1 FROM sync_applying);
END;
CREATE TRIGGER IF NOT EXISTS sync_snippet_added AFTER INSERT ON snippets
BEGIN
    INSERT OR IGNORE INTO snippet_sync_ids (snippet_id, sync_id)
    SELECT new.id, lower(hex(randomblob(16))) WHERE NOT EXISTS (SELECT 1 FROM sync_applying);
    INSERT INTO sync_outbox (kind, ref) SELECT 'snippet', new.id WHERE EXISTS (SELECT 1 FROM sync_recording);
END;
CREATE TRIGGER IF NOT EXISTS sync_snippet_changed AFTER UPDATE ON snippets
WHEN EXISTS (SELECT 1 FROM sync_recording)
BEGIN
    INSERT INTO sync_outbox (kind, ref) VALUES ('snippet', new.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_snippet_deleted AFTER DELETE ON snippets
BEGIN
    INSERT INTO sync_outbox (kind, ref)
    SELECT 'snippet_delete', sync_id FROM snippet_sync_ids
    WHERE snippet_id = old.id AND EXISTS (SELECT 1 FROM sync_recording);
    DELETE FROM snippet_sync_ids WHERE snippet_id = old.id;
END;
)sql";

}  // namespace

sql::MigrationList migrations() {
  return {{kDatabaseUrl,
           {{1, "create initial tables", kCreateInitialTables},
            {2, "content last, listing indexes", kContentLast},
            {3, "text read from images", kImageText},
            {6, "sync bookkeeping", kSyncBookkeeping}}}};
}

}  // namespace orvane::schema
