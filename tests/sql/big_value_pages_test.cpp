// The pages a big value passed through stay out of the bridge's page cache
// once they are of no use (a written capture at once, a read one as the
// panel hides), while a hide with no big read keeps the pages of ordinary
// rows for the next search.
// SQLite's own count of the memory it holds shows it; this test process has
// no other connection open while it reads it.
#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

#include "base/rebuildable_caches.h"
#include "sql/big_values.h"
#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;

sqlite3_int64 sqlite_memory() { return sqlite3_memory_used(); }

// A screenshot's base64 text spans about 1400 pages; 4 MiB is 1000.
const std::string kBig(std::size_t{4} << 20, 'A');
constexpr sqlite3_int64 kBigBytes = sqlite3_int64{4} << 20;

class BigValuePagesTest : public LoadedBridgeTest {
 protected:
  void SetUp() override {
    LoadedBridgeTest::SetUp();
    execute("CREATE TABLE t (id INTEGER PRIMARY KEY, content TEXT)");
    // Ordinary texts, as a search reads them: a few hundred pages.
    execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO t (content) SELECT printf('note %d ', i) || substr(hex(zeroblob(300)), 1, 600) FROM n");
  }
  // Reads every ordinary text, leaving their pages in the cache.
  void search_texts() {
    ASSERT_EQ(select("SELECT count(*) AS n FROM t WHERE id <= 2000 AND content LIKE '%note 1999 %'")[0]["n"], 1);
  }
};

TEST_F(BigValuePagesTest, WrittenBigValueLeavesNoPagesBehind) {
  search_texts();
  const auto before = sqlite_memory();
  execute("INSERT INTO t (content) VALUES ($1)", json::array({kBig}));
  EXPECT_LT(sqlite_memory() - before, kBigBytes / 8) << "the written value's pages stayed in the cache";
  // And the row is there, whole.
  EXPECT_EQ(select("SELECT length(content) AS n FROM t WHERE id > 2000")[0]["n"], kBig.size());
}

TEST_F(BigValuePagesTest, ReadBigValueKeepsItsPagesUntilTheRelease) {
  raw_exec(file(), "INSERT INTO t (content) VALUES ('" + kBig + "')");
  search_texts();
  const auto with_texts = sqlite_memory();
  EXPECT_EQ(select("SELECT content FROM t WHERE id > 2000")[0]["content"].get_ref<const std::string&>().size(),
            kBig.size());
  EXPECT_GT(sqlite_memory() - with_texts, kBigBytes / 2)
      << "a read big value should be cached while the panel is shown";

  base::release_caches_and_freed_memory();
  EXPECT_LT(sqlite_memory() - with_texts, kBigBytes / 8) << "the hide did not give the big value's pages back";
}

TEST_F(BigValuePagesTest, ReleaseWithoutABigReadKeepsTheTexts) {
  search_texts();
  const auto with_texts = sqlite_memory();
  base::release_caches_and_freed_memory();
  EXPECT_GT(sqlite_memory(), with_texts - kBigBytes / 64) << "the texts' pages went with a hide that read nothing big";
}

TEST(BigValues, FoundAtAnyDepthFromTheThreshold) {
  const std::string at(kBigValueBytes, 'x');
  const std::string below(kBigValueBytes - 1, 'x');
  EXPECT_TRUE(holds_big_value(json::array({json::object({{"id", 1}, {"content", at}})})));
  EXPECT_TRUE(holds_big_value(json::array({1, at})));
  EXPECT_FALSE(holds_big_value(json::array({json::object({{"content", below}}), 7, nullptr})));
  EXPECT_FALSE(holds_big_value(json::array()));
}

}  // namespace
}  // namespace orvane::sql::test_support
