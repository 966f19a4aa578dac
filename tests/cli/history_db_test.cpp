/*
 * Tests the history database that the command line opens. Each test gets a fresh writable database
 * in its own temporary directory, stores entries through history::store_entries, and reads them
 * back as their heads through list_entries. The tests cover refreshing instead of duplicating
 * equal content, trimming to the history_limit setting while keeping pinned entries, a limit that
 * is not a number, literal case-insensitive search, pin and delete calls that report whether the
 * row existed, and opening a missing file for reading.
 */
#include "cli/history_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/history_rules.h"

namespace orvane::cli {
namespace {

using history::delete_entry;
using history::set_pinned;

// The hash comes from the content alone, so equal text gives equal hashes, which the refresh test
// depends on.
history::NewEntry text(const std::string& content) {
  return history::NewEntry{
      .content_type = "text", .preview = std::nullopt, .content_hash = "h:" + content, .content = content};
}

Result<std::vector<int64_t>> store_captures(sqlite3* db, const std::vector<history::NewEntry>& entries) {
  return history::store_entries(db, entries);
}

class HistoryDb : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and separate tests out of each other's
    // directories; remove_all clears leftovers from an earlier crash.
    dir_ = std::filesystem::temp_directory_path() / ("orvane-cli-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    auto db = open_for_writing(dir_ / "orvane.db");
    // An ASSERT failure in SetUp skips the test body, so db_ is never used unset.
    ASSERT_TRUE(db) << db.error();
    db_ = std::move(*db);
  }
  void TearDown() override {
    // The connection is closed before its directory is removed.
    db_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::vector<std::string> listed(const std::string& query = "", std::optional<int64_t> limit = std::nullopt) {
    // Only each entry's head is kept, so the tests compare the listed text in list order.
    auto entries = list_entries(db_.get(), query, limit, true);
    EXPECT_TRUE(entries) << entries.error();
    std::vector<std::string> heads;
    for (const auto& entry : *entries) heads.push_back(entry.head);
    return heads;
  }

  // As a gtest ASSERT inside a void helper, a failure returns from exec only, not from the calling
  // test.
  void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK); }

  std::filesystem::path dir_;
  sql::ConnectionHandle db_;
};

TEST_F(HistoryDb, TheSameContentRefreshesItsEntryInsteadOfAddingASecond) {
  auto first = store_captures(db_.get(), {text("a"), text("b")});
  ASSERT_TRUE(first) << first.error();
  // Both rows were stored within one second: set them apart so the order
  // is the one a refresh makes.
  exec("UPDATE clipboard_history SET created_at = '2000-01-01 00:00:00'");
  auto again = store_captures(db_.get(), {text("a")});
  ASSERT_TRUE(again) << again.error();
  // The refresh returns the id the first store gave "a", and after it "a" lists ahead of "b".
  EXPECT_EQ(again->front(), first->front());
  EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(HistoryDb, TrimsUnpinnedEntriesToTheStoredLimitAndKeepsPinnedOnes) {
  // With the limit set to 2, one pinned entry plus three more leaves three rows: the pinned one,
  // listed first, and two unpinned ones.
  exec("UPDATE settings SET value = '2' WHERE key = 'history_limit'");
  ASSERT_TRUE(store_captures(db_.get(), {text("pinned")}));
  // Uses id 1 because it is the first row stored in this fresh database; value() returns whether
  // that row existed.
  ASSERT_TRUE(set_pinned(db_.get(), 1, true).value());
  ASSERT_TRUE(store_captures(db_.get(), {text("1"), text("2"), text("3")}));
  auto all = listed();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.front(), "pinned");
}

TEST_F(HistoryDb, ALimitThatIsNoNumberKeepsEveryEntryAsThePageDoes) {
  // 'many' cannot be read as a number, so nothing is trimmed and all three entries stay.
  exec("UPDATE settings SET value = 'many' WHERE key = 'history_limit'");
  ASSERT_TRUE(store_captures(db_.get(), {text("1"), text("2"), text("3")}));
  EXPECT_EQ(listed().size(), 3u);
}

TEST_F(HistoryDb, SearchesTextLiterallyWithoutWildcards) {
  ASSERT_TRUE(store_captures(db_.get(), {text("100% sure"), text("100 sure"), text("a_b"), text("axb")}));
  // "0%" matching only "100% sure" shows that % is matched as itself; "a_" not matching "axb" does
  // the same for _, and "SURE" matching both shows that case is ignored.
  EXPECT_EQ(listed("0%"), (std::vector<std::string>{"100% sure"}));
  EXPECT_EQ(listed("a_"), (std::vector<std::string>{"a_b"}));
  EXPECT_EQ(listed("SURE").size(), 2u);
  EXPECT_EQ(listed("", 1).size(), 1u);
}

TEST_F(HistoryDb, ChangesAnswerWhetherTheEntryExisted) {
  ASSERT_TRUE(store_captures(db_.get(), {text("x")}));
  EXPECT_TRUE(set_pinned(db_.get(), 1, true).value());
  EXPECT_FALSE(set_pinned(db_.get(), 99, true).value());
  EXPECT_TRUE(delete_entry(db_.get(), 1).value());
  // The second delete finds no row and answers false, and find_entry then returns an empty
  // optional.
  EXPECT_FALSE(delete_entry(db_.get(), 1).value());
  EXPECT_FALSE(find_entry(db_.get(), 1).value().has_value());
}

TEST_F(HistoryDb, ReadingAFileThatDoesNotExistIsAnEmptyHistoryAndCreatesNothing) {
  // The outer result succeeds while the optional connection inside it is empty, so a missing file
  // reads as an empty history.
  auto db = open_for_reading(dir_ / "missing.db");
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->has_value());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.db"));
}

}  // namespace
}  // namespace orvane::cli
