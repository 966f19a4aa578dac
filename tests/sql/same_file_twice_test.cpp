// The database opened a second time in this process (the core writes its own
// settings beside the page's bridge) must not cost the bridge its locks:
// another process would then take the bridge's live write-ahead log for an
// abandoned one, remove it on closing, and what the bridge writes next would
// be seen by no one else.
#include <gtest/gtest.h>

#include "sql/database_file.h"
#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

class SameFileTwiceTest : public LoadedBridgeTest {
 protected:
  // Runs the sqlite3 shell as another process; answers what it printed.
  std::string other_process(const std::string& sql) {
    const auto out = dir.path() / "out.txt";
    const pid_t pid = spawn_process({"sqlite3", file().string(), ".output " + out.string(), sql});
    EXPECT_EQ(wait_for_exit_of(pid, std::chrono::seconds(20)), 0) << sql;
    return std::filesystem::exists(out) ? read_bytes(out) : "";
  }
};

TEST_F(SameFileTwiceTest, AnotherProcessSeesWhatTheBridgeWritesAfterTheFileWasOpenedAgain) {
  execute("CREATE TABLE t (v TEXT)");
  {
    auto again = open_database_file(file());
    ASSERT_TRUE(again) << again.error();
  }
  other_process("INSERT INTO t VALUES ('from another process')");
  execute("INSERT INTO t VALUES ('from the bridge')");
  EXPECT_EQ(other_process("SELECT v FROM t ORDER BY rowid"), "from another process\nfrom the bridge\n");
}

}  // namespace
}  // namespace orvane::sql::test_support
