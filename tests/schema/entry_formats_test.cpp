// The formats kept beside an entry (HTML, a copy of files' own bytes): the
// migration that adds them keeps every row of the history before it, and
// they leave with their entry.
#include <gtest/gtest.h>

#include <algorithm>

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
constexpr const char* kDescription = "formats offered beside an entry";

// The migrations up to, not including, the one that adds entry_formats.
sql::MigrationList migrations_before_formats() {
  const auto all = migrations().at(kUrl);
  const auto formats =
      std::find_if(all.begin(), all.end(), [](const auto& m) { return m.description == kDescription; });
  return {{kUrl, std::vector<sql::Migration>(all.begin(), formats)}};
}

class EntryFormatsTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir.path() / "orvane.db"; }
  TempDir dir;
};

TEST_F(EntryFormatsTest, TheMigrationIsRegistered) {
  const auto all = migrations().at(kUrl);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& m) { return m.description == kDescription; }));
  EXPECT_LT(migrations_before_formats().at(kUrl).size(), all.size());
}

TEST_F(EntryFormatsTest, KeepsEveryRowOfTheHistoryBefore) {
  {
    sql::Bridge before(dir.path(), migrations_before_formats());
    call_ok(before, "load", {{"db", kUrl}});
  }
  // Texts, long texts with previews, images, pinned rows, rows of the same
  // second, text read from an image, a deleted newest id.
  raw_exec(file(),
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
           " INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at)"
           " SELECT CASE WHEN i % 10 = 0 THEN hex(randomblob(200000)) WHEN i % 7 = 0 THEN printf('%.300c', 'x') || i"
           "             ELSE 'text ' || i END,"
           "        CASE WHEN i % 10 = 0 THEN 'image' ELSE 'text' END,"
           "        CASE WHEN i % 10 = 0 THEN 'thumb' || i WHEN i % 7 = 0 THEN printf('%.200c', 'x') END,"
           "        'hash-' || i, i % 9 = 0,"
           "        CASE WHEN i > 30 THEN '2024-05-01 12:00:00' ELSE datetime('2024-01-01', '+' || i || ' minutes') END"
           " FROM n;"
           " INSERT INTO image_text (entry_id, text) VALUES (10, 'words in the picture');"
           " DELETE FROM clipboard_history WHERE id = 40;");
  const char* all_rows =
      "SELECT id, content, content_type, preview, content_hash, is_pinned, created_at FROM clipboard_history"
      " ORDER BY is_pinned DESC, created_at DESC, id DESC";
  const auto rows = raw_query(file(), all_rows);
  const auto image_text = raw_query(file(), "SELECT entry_id, text FROM image_text");
  ASSERT_EQ(rows.size(), 39u);

  sql::Bridge after(dir.path(), migrations());
  call_ok(after, "load", {{"db", kUrl}});
  EXPECT_EQ(raw_query(file(), all_rows), rows);
  EXPECT_EQ(raw_query(file(), "SELECT entry_id, text FROM image_text"), image_text);
  EXPECT_EQ(raw_query(file(), "SELECT count(*) FROM entry_formats"), TextRows{{"0"}});
  EXPECT_EQ(raw_query(file(), "PRAGMA integrity_check"), TextRows{{"ok"}});
  // The deleted newest id is still never reused.
  EXPECT_EQ(
      call_ok(after, "execute", {{"db", kUrl}, {"query", "INSERT INTO clipboard_history (content) VALUES ('new')"}}),
      nlohmann::json::array({1, 41}));
}

TEST_F(EntryFormatsTest, FormatsLeaveWithTheirEntryAndOnlyWithIt) {
  sql::Bridge bridge(dir.path(), migrations());
  call_ok(bridge, "load", {{"db", kUrl}});
  raw_exec(file(),
           "INSERT INTO clipboard_history (id, content, content_hash) VALUES (1, 'bold', 'a'), (2, 'files', 'b');"
           "INSERT INTO entry_formats (entry_id, target, data) VALUES (1, 'text/html', '<b>bold</b>'),"
           " (2, 'text/uri-list', 'file:///a\r\n'), (2, 'x-special/gnome-copied-files', 'copy\nfile:///a');");
  call_ok(bridge, "execute", {{"db", kUrl}, {"query", "DELETE FROM clipboard_history WHERE id = 2"}});
  EXPECT_EQ(raw_query(file(), "SELECT entry_id, target, data FROM entry_formats"),
            (TextRows{{"1", "text/html", "<b>bold</b>"}}));
  // One row per target: storing the HTML again replaces it.
  raw_exec(file(), "INSERT OR REPLACE INTO entry_formats (entry_id, target, data) VALUES (1, 'text/html', '<i>x</i>')");
  EXPECT_EQ(raw_query(file(), "SELECT data FROM entry_formats"), TextRows{{"<i>x</i>"}});
}

}  // namespace
}  // namespace orvane::schema
