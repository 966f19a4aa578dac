// The sync bookkeeping added to a database made by the migrations before it:
// every row stays as it was, each snippet gets a sync id, and nothing is
// recorded for sync (none is set up yet).
#include <gtest/gtest.h>

#include <algorithm>

#include "schema/migrations.h"
#include "sql/writable_database.h"
#include "sync_fixture.h"

namespace orvane::sync::test {
namespace {

std::vector<sql::Migration> migrations_before_sync() {
  auto all = schema::migrations().at(schema::kDatabaseUrl);
  std::erase_if(all, [](const sql::Migration& m) { return m.description == "sync bookkeeping"; });
  return all;
}

TEST(SyncUpgrade, KeepsEveryRowAndGivesEachSnippetASyncId) {
  const fs::path dir = make_temp_dir("sync-upgrade");
  const fs::path file = dir / "orvane.db";
  const char* kRows =
      "SELECT id, content_type, preview, content_hash, is_pinned, created_at, content FROM clipboard_history ORDER BY "
      "id";
  TestDevice old{"old", dir, {}};
  {
    auto db = sql::open_writable_database(file, migrations_before_sync());
    ASSERT_TRUE(db) << db.error();
    old.db = std::move(*db);
    old.exec(
        "INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at) VALUES "
        "('text one', 'text', 'text one', 'h1', 0, '2026-01-01 10:00:00'),"
        "('text two', 'text', 'text two', 'h2', 1, '2026-01-01 10:00:00'),"
        "('iVBORw0KGgo=', 'image', NULL, 'h3', 0, '2026-01-01 10:00:00'),"
        "('older', 'text', NULL, '', 0, '2025-12-31 09:00:00')");
    old.exec("INSERT INTO snippets (title, content, category) VALUES ('a', 'one', NULL), ('b', 'two', 'work')");
    ASSERT_TRUE(old.query("SELECT name FROM sqlite_schema WHERE name = 'sync_outbox'").empty());
  }
  const Rows rows = old.query(kRows);
  const Rows snippets = old.query("SELECT * FROM snippets ORDER BY id");
  old.db.reset();

  auto upgraded = schema::open_writable_history(file);
  ASSERT_TRUE(upgraded) << upgraded.error();
  TestDevice now{"now", dir, std::move(*upgraded)};
  EXPECT_EQ(now.query(kRows), rows);
  EXPECT_EQ(now.query("SELECT * FROM snippets ORDER BY id"), snippets);
  const Rows ids = now.query("SELECT snippet_id, length(sync_id) FROM snippet_sync_ids ORDER BY snippet_id");
  EXPECT_EQ(ids, (Rows{{"1", "32"}, {"2", "32"}}));
  EXPECT_EQ(now.query("SELECT count(DISTINCT sync_id) FROM snippet_sync_ids"), (Rows{{"2"}}));
  EXPECT_EQ(now.query("SELECT count(*) FROM sync_outbox"), (Rows{{"0"}}));
  EXPECT_EQ(now.query("PRAGMA integrity_check"), (Rows{{"ok"}}));
  now.db.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvane::sync::test
