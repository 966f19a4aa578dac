// "Keep history for" on a real database file with back-dated rows.
#include "history/keep_for.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "schema/writable_history.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"

namespace orvane::history {
namespace {

// Only a plain positive decimal integer counts as days. "forever", empty text, zero, negatives,
// suffixes and leading blanks all keep everything.
TEST(KeepForTest, StoredPeriodsAreReadAsDaysAndAnythingElseKeepsEverything) {
  const struct {
    const char* stored;
    std::optional<int64_t> days;
  } cases[] = {
      {"forever", std::nullopt},
      {"1", 1},
      {"7", 7},
      {"30", 30},
      {"90", 90},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"-7", std::nullopt},
      {"7d", std::nullopt},
      {" 7", std::nullopt},
      {"week", std::nullopt},
  };
  for (const auto& one : cases) EXPECT_EQ(parse_keep_for_days(one.stored), one.days) << one.stored;
}

class KeepForFile : public ::testing::Test {
 protected:
  // Seven rows are inserted with local-time ages; every period tested falls between two of those
  // ages.
  void SetUp() override {
    char pattern[] = "/tmp/orvane-keep-for-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    auto db = schema::open_writable_history(dir_ / "orvane.db");
    ASSERT_TRUE(db) << db.error();
    db_ = std::move(*db);
    // Ages in hours, pinned or not: the boundary of each period lies
    // between two of them.
    exec(
        "INSERT INTO clipboard_history (content, content_hash, is_pinned, created_at) VALUES"
        " ('now', 'h0', 0, datetime('now', 'localtime')),"
        " ('12 hours', 'h1', 0, datetime('now', 'localtime', '-12 hours')),"
        " ('2 days', 'h2', 0, datetime('now', 'localtime', '-2 days')),"
        " ('8 days', 'h3', 0, datetime('now', 'localtime', '-8 days')),"
        " ('8 days pinned', 'h4', 1, datetime('now', 'localtime', '-8 days')),"
        " ('100 days', 'h5', 0, datetime('now', 'localtime', '-100 days')),"
        " ('100 days pinned', 'h6', 1, datetime('now', 'localtime', '-100 days'));");
  }
  void TearDown() override {
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  void exec(const std::string& sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
  }
  // Ordered by id, which is insertion order, so the expected lists follow the INSERT above.
  std::vector<std::string> contents() {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.get(), "SELECT content FROM clipboard_history ORDER BY id", -1, &raw, nullptr),
              SQLITE_OK);
    sql::StatementHandle statement(raw);
    std::vector<std::string> values;
    while (sqlite3_step(raw) == SQLITE_ROW)
      values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    return values;
  }
  void keep_for(const char* period) {
    // The period is stored as the kKeepHistoryFor setting, and remove_expired reads it from there.
    ASSERT_TRUE(settings::write_setting(db_.get(), settings::kKeepHistoryFor, period));
  }

  std::filesystem::path dir_;
  sql::ConnectionHandle db_;
};

TEST_F(KeepForFile, RemovesTheUnpinnedEntriesOlderThanThePeriodAndKeepsEveryPinnedOne) {
  const struct {
    const char* period;
    int64_t removed;
    std::vector<std::string> kept;
  } cases[] = {
      {"1", 3, {"now", "12 hours", "8 days pinned", "100 days pinned"}},
      {"7", 2, {"now", "12 hours", "2 days", "8 days pinned", "100 days pinned"}},
      {"90", 1, {"now", "12 hours", "2 days", "8 days", "8 days pinned", "100 days pinned"}},
  };
  for (const auto& one : cases) {
    // A fresh file for each period.
    TearDown();
    SetUp();
    keep_for(one.period);
    auto removed = remove_expired(db_.get());
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(*removed, one.removed) << one.period;
    EXPECT_EQ(contents(), one.kept) << one.period;
  }
}

TEST_F(KeepForFile, ForeverWithoutARowOrWithAnUnreadableOneRemovesNothing) {
  const auto all = contents();
  for (const char* period : {"", "forever", "seven"}) {
    // The empty entry writes nothing, so the first pass runs with no setting row; "seven" is a row
    // that cannot be read as days.
    if (*period != '\0') keep_for(period);
    auto removed = remove_expired(db_.get());
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(*removed, 0) << period;
    EXPECT_EQ(contents(), all) << period;
  }
}

TEST_F(KeepForFile, TheTextReadFromAnExpiredImageAndItsSourceLeaveWithIt) {
  // Every row gets one image_text row and one entry_source row, so both counts should equal the
  // rows left.
  exec(
      "INSERT INTO image_text (entry_id, text) SELECT id, 'words' FROM clipboard_history;"
      "INSERT INTO entry_source (entry_id, app) SELECT id, 'Gedit' FROM clipboard_history;");
  // "7" removes 2 of the 7 rows, so each of the two tables should end with 5 rows.
  keep_for("7");
  ASSERT_TRUE(remove_expired(db_.get()));
  const auto left = contents();
  sqlite3_stmt* raw = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db_.get(), "SELECT (SELECT count(*) FROM image_text), (SELECT count(*) FROM entry_source)", -1,
                         &raw, nullptr),
      SQLITE_OK);
  sql::StatementHandle statement(raw);
  ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(raw, 0), static_cast<int64_t>(left.size()));
  EXPECT_EQ(sqlite3_column_int64(raw, 1), static_cast<int64_t>(left.size()));
}

}  // namespace
}  // namespace orvane::history
