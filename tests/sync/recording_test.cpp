// What the database records for sync, whoever writes: the page's own
// statements, the command line's history rules, the sync applier. Checked
// on a real database file through the outbox the triggers fill.
#include <gtest/gtest.h>

#include "history/history_rules.h"
#include "sync_fixture.h"

namespace orvane::sync::test {
namespace {

class Recording : public SyncDevices {
 protected:
  // Rows come back in seq order, so each expected list below is the order in which the writes were
  // recorded, and only kind and ref are compared.
  Rows outbox(TestDevice& device) { return device.query("SELECT kind, ref FROM sync_outbox ORDER BY seq"); }
};

TEST_F(Recording, EveryWriterIsRecordedOnceSyncIsOn) {
  TestDevice& a = add_device("alpha");
  a.exec(
      "INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ('x', 'text', 'x', 'hx')");
  // Pinning records one pin row; the repeated update with the same value below must add nothing,
  // so a row is recorded only when the value actually changes.
  a.exec("UPDATE clipboard_history SET is_pinned = 1 WHERE content_hash = 'hx'");
  a.exec("UPDATE clipboard_history SET is_pinned = 1 WHERE content_hash = 'hx'");  // no change: nothing recorded
  a.exec("UPDATE clipboard_history SET is_pinned = 0 WHERE content_hash = 'hx'");
  // This goes through the history rules rather than a raw statement; storing the same hash a
  // second time is expected to record a second add for hy.
  const std::vector<history::NewEntry> added{{.content_type = "text", .content_hash = "hy", .content = "y"}};
  ASSERT_TRUE(history::store_entries(a.db.get(), added));
  ASSERT_TRUE(history::store_entries(a.db.get(), added));  // the same again: a refresh
  a.exec("DELETE FROM clipboard_history WHERE content_hash = 'hx'");
  a.exec("INSERT INTO snippets (title, content) VALUES ('t', 'c')");
  a.exec("UPDATE snippets SET content = 'd'");
  // The sync id has to be read before the delete, because the snippet_delete row refers to it,
  // while the add and update rows for the snippet carry the ref "1".
  const std::string sync_id = a.query("SELECT sync_id FROM snippet_sync_ids")[0][0];
  a.exec("DELETE FROM snippets");
  // Nine rows in statement order: the no-change pin adds none, and each store of hy adds one.
  EXPECT_EQ(outbox(a), (Rows{{"add", "hx"},
                             {"pin", "hx"},
                             {"unpin", "hx"},
                             {"add", "hy"},
                             {"add", "hy"},
                             {"delete", "hx"},
                             {"snippet", "1"},
                             {"snippet", "1"},
                             {"snippet_delete", sync_id}}));
  EXPECT_EQ(a.query("SELECT count(*) FROM snippet_sync_ids"), (Rows{{"0"}}));  // left with its snippet
}

TEST_F(Recording, NothingIsRecordedWhileSyncIsOffOrWhileApplying) {
  TestDevice& a = add_device("alpha");
  // An empty sync_folder value means sync is off, so the copy, the delete and the snippet insert
  // below must leave the outbox empty.
  a.exec("UPDATE settings SET value = '' WHERE key = 'sync_folder'");
  a.copy_text("off");
  a.exec("DELETE FROM clipboard_history");
  a.exec("INSERT INTO snippets (title, content) VALUES ('t', 'c')");
  EXPECT_TRUE(outbox(a).empty());
  // A snippet made while sync was off still gets its sync id.
  EXPECT_EQ(a.query("SELECT count(*) FROM snippet_sync_ids"), (Rows{{"1"}}));
  a.exec("UPDATE settings SET value = '/somewhere' WHERE key = 'sync_folder'");
  // With the folder set again, this sync_applying row is the only thing keeping the following
  // copy, pin, delete and update out of the outbox.
  a.exec("INSERT INTO sync_applying (busy) VALUES (1)");
  a.copy_text("applied");
  a.exec("UPDATE clipboard_history SET is_pinned = 1");
  a.exec("DELETE FROM clipboard_history");
  a.exec("UPDATE snippets SET content = 'd'");
  EXPECT_TRUE(outbox(a).empty());
}

// A delete of an unpinned row beyond the limit is the trim, whatever
// statement does it; any other delete is the user's.
struct TrimCase {
  const char* name;
  const char* limit;   // nullptr: no history_limit row
  int rows;            // unpinned rows copied, oldest first
  const char* remove;  // the statement
  Rows recorded;       // kind of each recorded delete, oldest row first
};
// Lets gtest print a case by its name in failure messages rather than as raw bytes.
void PrintTo(const TrimCase& c, std::ostream* out) { *out << c.name; }

// Each table case runs on a fresh Recording device.
class TrimOrDelete : public Recording, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimOrDelete, IsToldApart) {
  TestDevice& a = add_device("alpha");
  const TrimCase& c = GetParam();
  if (c.limit) {
    a.exec(std::string("UPDATE settings SET value = '") + c.limit + "' WHERE key = 'history_limit'");
  } else {
    a.exec("DELETE FROM settings WHERE key = 'history_limit'");
  }
  // Same-second rows: the listing's tie-break is the id.
  for (int i = 0; i < c.rows; ++i) {
    a.exec("INSERT INTO clipboard_history (content, content_type, content_hash, created_at) VALUES ('r" +
           std::to_string(i) + "', 'text', 'h" + std::to_string(i) + "', '2026-01-01 10:00:00')");
  }
  // The inserts above recorded adds; clearing the outbox leaves only what the statement under test
  // records.
  a.exec("DELETE FROM sync_outbox");
  a.exec(c.remove);
  // The ref of a history row is its content hash (h0, h1, …), so ordering by ref lists the rows
  // oldest first, as the table expects.
  EXPECT_EQ(a.query("SELECT kind FROM sync_outbox ORDER BY ref"), c.recorded);
}

// Keeps the newest two unpinned rows by created_at, then id; with four same-second rows, h2 and h3
// are kept, and h0 and h1 are deleted and recorded as trim.
constexpr const char* kPageTrim =
    "DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN (SELECT id FROM clipboard_history WHERE "
    "is_pinned = 0 ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT 2)";

// With limit " 1" and three rows, h0 and h1 lie beyond the newest row, so deleting them counts as
// trim, and the leading space still has to read as 1; with "5" and three rows, no row lies beyond
// the limit, so clearing them is the user's delete.
INSTANTIATE_TEST_SUITE_P(Table, TrimOrDelete,
                         ::testing::Values(TrimCase{"page trim to two", "2", 4, kPageTrim, {{"trim"}, {"trim"}}},
                                           TrimCase{"user delete within the limit",
                                                    "2",
                                                    2,
                                                    "DELETE FROM clipboard_history WHERE content_hash = 'h0'",
                                                    {{"delete"}}},
                                           TrimCase{"clear unpinned",
                                                    "5",
                                                    3,
                                                    "DELETE FROM clipboard_history WHERE is_pinned = 0",
                                                    {{"delete"}, {"delete"}, {"delete"}}},
                                           TrimCase{"default limit without a row",
                                                    nullptr,
                                                    2,
                                                    "DELETE FROM clipboard_history WHERE content_hash = 'h1'",
                                                    {{"delete"}}},
                                           TrimCase{"a limit that is not a number keeps all: a delete is the user's",
                                                    "many",
                                                    3,
                                                    "DELETE FROM clipboard_history WHERE content_hash = 'h0'",
                                                    {{"delete"}}},
                                           TrimCase{"a lowered limit trims the oldest",
                                                    " 1",
                                                    3,
                                                    "DELETE FROM clipboard_history WHERE content_hash IN ('h0', 'h1')",
                                                    {{"trim"}, {"trim"}}}),
                         [](const auto& info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so every other character becomes an underscore: "page trim to two"
                           // becomes page_trim_to_two.
                           std::string name;
                           for (char ch : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
}  // namespace orvane::sync::test
