// `orvane list --query` searches as the panel does: the command line's read
// of a real history file, through the shared search statement.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/history_db.h"
#include "schema/migrations.h"
#include "sql/writable_database.h"
#include "support/sql_test_support.h"

namespace orvane::cli {
namespace {

using sql::test_support::raw_exec;
using sql::test_support::TempDir;

// Makes a history file with only the first migrations, fills it with raw SQL and reads it back
// through the command line's own open and list calls.
class CliQueryTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir.path() / "orvane.db"; }
  void create(size_t versions) {
    auto all = schema::migrations().at(schema::kDatabaseUrl);
    // Keeping only the first `versions` migrations gives the schema of an older release. With 2
    // there is no image_text table yet.
    all.resize(versions);
    // A failed ASSERT here returns only from create; the test itself goes on.
    auto db = sql::open_writable_database(file(), all);
    ASSERT_TRUE(db) << db.error();
  }
  void add(const std::string& content, const std::string& type, int second, int pinned = 0) {
    // The content doubles as content_hash, and all values are pasted in without escaping, so
    // contents must hold no single quote. `second` sets the age order.
    raw_exec(file(),
             "INSERT INTO clipboard_history (content, content_type, content_hash, is_pinned, created_at) "
             "VALUES ('" +
                 content + "', '" + type + "', '" + content + "', " + std::to_string(pinned) +
                 ", datetime('2024-01-01', '+" + std::to_string(second) + " seconds'))");
  }
  std::vector<std::string> listed(const std::string& query) {
    auto db = open_for_reading(file());
    EXPECT_TRUE(db) << db.error();
    auto entries = list_entries(db->value().get(), query, std::nullopt, true);
    EXPECT_TRUE(entries) << entries.error();
    std::vector<std::string> heads;
    // Images are reported as "image" so the checks do not depend on an image's head.
    for (const auto& entry : *entries) heads.push_back(entry.content_type == "image" ? "image" : entry.head);
    return heads;
  }
  TempDir dir;
};

TEST_F(CliQueryTest, ListsWhatThePanelFindsInItsOrder) {
  create(3);
  add("the staging pipeline", "text", 0);
  add("pipeline for staging", "text", 1);
  add("stagign pipeline notes", "text", 2);
  add("Wir fahren nach München", "text", 3);
  add("staging credentials", "text", 4, 1);
  add("done 100% of it", "text", 5);
  add("done 1000 of it", "text", 6);
  add("iVBORw0KGgo", "image", 7);
  raw_exec(file(),
           "INSERT INTO image_text (entry_id, text) SELECT id, 'Quarterly invoice' FROM clipboard_history "
           "WHERE content_type = 'image'");
  using Heads = std::vector<std::string>;
  // A phrase match comes first, then all words in another order, then the typo "stagign".
  EXPECT_EQ(listed("staging pipeline"),
            (Heads{"the staging pipeline", "pipeline for staging", "stagign pipeline notes"}));
  // The pinned entry leads its group, the others follow newest first, and the typo comes last.
  EXPECT_EQ(listed("staging"),
            (Heads{"staging credentials", "pipeline for staging", "the staging pipeline", "stagign pipeline notes"}));
  EXPECT_EQ(listed("MÜNCHEN"), Heads{"Wir fahren nach München"});
  // The "%" is matched as typed, so "1000" is not found.
  EXPECT_EQ(listed("100%"), Heads{"done 100% of it"});
  // The only image is found through its image_text row, with the case folded.
  EXPECT_EQ(listed("INVOICE"), Heads{"image"});
}

TEST_F(CliQueryTest, AHistoryNotYetUpdatedIsSearchedWithoutImages) {
  create(2);  // the panel has not opened it since the update
  add("Wir fahren nach München", "text", 0);
  add("iVBORw0KGgo", "image", 1);
  EXPECT_EQ(listed("münchen"), std::vector<std::string>{"Wir fahren nach München"});
  // Image content is not searched as text, and there is no image text to search.
  EXPECT_EQ(listed("iVBOR"), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane::cli
