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

// The application each entry was copied from, where the desktop says (the
// X11 selection owner's window class or process name; Wayland's data
// control does not tell). A side table keyed by entry id rather than a
// column after `content`, and it leaves with its entry, as image_text does.
constexpr const char* kSourceApp = R"sql(
CREATE TABLE IF NOT EXISTS entry_source (
    entry_id INTEGER PRIMARY KEY,
    app TEXT NOT NULL
);
CREATE TRIGGER IF NOT EXISTS entry_source_leaves_with_entry AFTER DELETE ON clipboard_history
BEGIN
    DELETE FROM entry_source WHERE entry_id = old.id;
END;
)sql";

}  // namespace

sql::MigrationList migrations() {
  return {{kDatabaseUrl,
           {{1, "create initial tables", kCreateInitialTables},
            {2, "content last, listing indexes", kContentLast},
            {3, "text read from images", kImageText},
            {5, "source application", kSourceApp}}}};
}

}  // namespace orvane::schema
