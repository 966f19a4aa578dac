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

}  // namespace

sql::MigrationList migrations() {
  return {{kDatabaseUrl, {{1, "create initial tables", kCreateInitialTables}}}};
}

}  // namespace orvane::schema
