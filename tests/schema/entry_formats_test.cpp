// The formats kept beside an entry (HTML, a copy of files' own bytes): the
// migration that adds them keeps every row of the history before it, and
// they leave with their entry.
#include <gtest/gtest.h>

#include <algorithm>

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
constexpr const char* kDescription = "formats offered beside an entry";

class EntryFormatsTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir.path() / "orvane.db"; }
  TempDir dir;
};

TEST_F(EntryFormatsTest, TheMigrationIsRegistered) {
  const auto all = migrations().at(kUrl);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& m) { return m.description == kDescription; }));
  EXPECT_LT(test::migrations_before(kDescription).at(kUrl).size(), all.size());
}

TEST_F(EntryFormatsTest, KeepsEveryRowOfTheHistoryBefore) {
  test::write_older_history(dir.path(), test::migrations_before(kDescription));
  const auto before = test::read_kept(file());
  ASSERT_EQ(before.rows.size(), 39u);

  sql::Bridge after(dir.path(), migrations());
  call_ok(after, "load", {{"db", kUrl}});
  test::expect_kept(file(), before);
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
