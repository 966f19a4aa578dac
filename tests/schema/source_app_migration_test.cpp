// The source application's side table laid over a history the migrations
// before it wrote: every row, id, value, text read from an image and
// setting kept; the side row leaves with its entry.
#include <algorithm>

#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/sql_test_support.h"

namespace orvane::schema {
namespace {

using sql::test_support::call_ok;
using sql::test_support::raw_exec;
using sql::test_support::raw_query;
using sql::test_support::TempDir;
using sql::test_support::TextRows;

constexpr const char* kUrl = "sqlite:orvane.db";
constexpr const char* kAllRows =
    "SELECT id, content, content_type, preview, content_hash, is_pinned, created_at FROM clipboard_history ORDER BY id";

// Every migration that came before the source application's.
sql::MigrationList before_source_app() {
  auto all = migrations().at(kUrl);
  const auto source = std::ranges::find(all, std::string("source application"), &sql::Migration::description);
  EXPECT_NE(source, all.end());
  return {{kUrl, std::vector<sql::Migration>(all.begin(), source)}};
}

TEST(SourceAppMigrationTest, KeepsEveryRowOfAnOlderHistoryAndItsSideRowsLeaveWithTheirEntry) {
  TempDir dir;
  const auto file = dir.path() / "orvane.db";
  {
    sql::Bridge older(dir.path(), before_source_app());
    call_ok(older, "load", {{"db", kUrl}});
  }
  // Texts, long texts with previews, images of 1 MB, pinned rows, rows
  // stamped in the same second, text read from images, a deleted newest id.
  raw_exec(file,
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
           " INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at)"
           " SELECT CASE WHEN i % 10 = 0 THEN hex(randomblob(500000)) WHEN i % 7 = 0 THEN printf('%.300c', 'x') || i"
           "             ELSE 'text ' || i END,"
           "        CASE WHEN i % 10 = 0 THEN 'image' ELSE 'text' END,"
           "        CASE WHEN i % 10 = 0 THEN 'thumb' || i WHEN i % 7 = 0 THEN printf('%.200c', 'x') END,"
           "        'hash-' || i, i % 9 = 0,"
           "        CASE WHEN i > 30 THEN '2024-05-01 12:00:00' ELSE datetime('2024-01-01', '+' || i || ' minutes') END"
           " FROM n;"
           " INSERT INTO image_text (entry_id, text) SELECT id, 'words ' || id FROM clipboard_history"
           "   WHERE content_type = 'image';"
           " DELETE FROM clipboard_history WHERE id = 40;"
           " UPDATE settings SET value = '123' WHERE key = 'history_limit';");
  const auto rows = raw_query(file, kAllRows);
  const auto image_text = raw_query(file, "SELECT entry_id, text FROM image_text ORDER BY entry_id");
  const auto settings = raw_query(file, "SELECT key, value FROM settings ORDER BY key");
  ASSERT_EQ(rows.size(), 39u);

  sql::Bridge upgraded(dir.path(), migrations());
  call_ok(upgraded, "load", {{"db", kUrl}});

  EXPECT_EQ(raw_query(file, kAllRows), rows);
  EXPECT_EQ(raw_query(file, "SELECT entry_id, text FROM image_text ORDER BY entry_id"), image_text);
  EXPECT_EQ(raw_query(file, "SELECT key, value FROM settings ORDER BY key"), settings);
  EXPECT_EQ(raw_query(file, "PRAGMA integrity_check"), TextRows{{"ok"}});
  EXPECT_EQ(raw_query(file, "SELECT count(*) FROM entry_source"), TextRows{{"0"}});

  raw_exec(file, "INSERT INTO entry_source (entry_id, app) VALUES (1, 'Gedit'), (2, 'XTerm');");
  raw_exec(file, "DELETE FROM clipboard_history WHERE id = 1;");
  EXPECT_EQ(raw_query(file, "SELECT entry_id, app FROM entry_source"), (TextRows{{"2", "XTerm"}}));
  // The deleted newest id is never handed out again.
  raw_exec(file, "INSERT INTO clipboard_history (content) VALUES ('new');");
  EXPECT_EQ(raw_query(file, "SELECT max(id) FROM clipboard_history"), TextRows{{"41"}});
}

}  // namespace
}  // namespace orvane::schema
