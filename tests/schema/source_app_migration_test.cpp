// The source application's side table laid over a history the migrations
// before it wrote: every row, id, value, text read from an image and
// setting kept; the side row leaves with its entry.
#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/older_history.h"
#include "support/sql_test_support.h"

namespace orvane::schema {
namespace {

using sql::test_support::call_ok;
using sql::test_support::raw_exec;
using sql::test_support::raw_query;
using sql::test_support::TempDir;
using sql::test_support::TextRows;

using test::kUrl;

TEST(SourceAppMigrationTest, KeepsEveryRowOfAnOlderHistoryAndItsSideRowsLeaveWithTheirEntry) {
  TempDir dir;
  const auto file = dir.path() / "orvane.db";
  // Images of 1 MB (as hex) in this one.
  test::write_older_history(dir.path(), test::migrations_before("source application"), {.image_bytes = 500000});
  const auto before = test::read_kept(file);
  ASSERT_EQ(before.rows.size(), 39u);

  sql::Bridge upgraded(dir.path(), migrations());
  call_ok(upgraded, "load", {{"db", kUrl}});

  test::expect_kept(file, before);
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
