// A full disk and a damaged file give clear errors and lose nothing that was
// committed.
#include <gtest/gtest.h>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;

TEST(SqlFaultsTest, FullDiskIsAnErrorAndKeepsEveryCommittedRow) {
  TempDir temp;
  const auto mount_point = temp.path() / "small";
  // A 1 MiB tmpfs makes the disk fill quickly. The test is skipped where the mount cannot be made.
  TmpfsMount tmpfs(mount_point, "size=1m,mode=0700");
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why_not();
  constexpr const char* kUrl = "sqlite:full.db";
  // Freed after the disk has filled, to show the database recovers.
  const auto ballast = mount_point / "ballast";
  // The 512 KiB ballast leaves about half the space, so 40 KiB rows run out of room long before
  // the cap of 100 inserts, about 4 MB.
  write_bytes(ballast, std::string(512 * 1024, 'b'));
  const std::string big(40 * 1024, 'x');
  int committed = 0;
  std::string error;
  {
    // No migrations are registered, so the table is created by hand.
    Bridge bridge(mount_point, {});
    call_ok(bridge, "load", {{"db", kUrl}});
    call_ok(bridge, "execute", {{"db", kUrl}, {"query", "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"}});
    // The loop stops at the first failed insert, and every earlier insert counts as committed.
    for (int i = 0; i < 100 && error.empty(); ++i) {
      auto answer = bridge.handle(
          "execute", {{"db", kUrl}, {"query", "INSERT INTO t (v) VALUES ($1)"}, {"values", {std::to_string(i) + big}}});
      if (answer)
        ++committed;
      else
        error = answer.error();
    }
    EXPECT_EQ(error, "database or disk is full");
    EXPECT_GT(committed, 0);
    // The connection stays usable for reading after the failed write.
    EXPECT_EQ(call_ok(bridge, "select", {{"db", kUrl}, {"query", "SELECT count(*) AS n FROM t"}}),
              json::array({{{"n", committed}}}));
  }
  // This check runs after the bridge is gone, through a separate connection, so only what reached
  // the file counts.
  EXPECT_EQ(integrity_of(mount_point / "full.db"), "ok");
  EXPECT_EQ(raw_query(mount_point / "full.db", "SELECT count(*) FROM t"), TextRows{{std::to_string(committed)}});

  // Still a working database once there is room again.
  std::filesystem::remove(ballast);
  Bridge reopened(mount_point, {});
  call_ok(reopened, "load", {{"db", kUrl}});
  // Ids 1 to 3 go and one row comes back. With 10 committed rows, the count must be 10 - 3 + 1 =
  // 8.
  call_ok(reopened, "execute", {{"db", kUrl}, {"query", "DELETE FROM t WHERE id <= 3"}});
  call_ok(reopened, "execute", {{"db", kUrl}, {"query", "INSERT INTO t (v) VALUES ('small')"}});
  EXPECT_EQ(call_ok(reopened, "select", {{"db", kUrl}, {"query", "SELECT count(*) AS n FROM t"}}),
            json::array({{{"n", committed - 3 + 1}}}));
  EXPECT_EQ(integrity_of(mount_point / "full.db"), "ok");
}

TEST(SqlFaultsTest, TruncatedFileIsRefusedAndLeftAsItWas) {
  TempDir temp;
  const auto file = temp.path() / "test.db";
  // Forty rows of 2000 random bytes give a file of some 80 KB, which is then cut to half its
  // length.
  raw_exec(file,
           "CREATE TABLE t (v); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
           " INSERT INTO t SELECT randomblob(2000) FROM n;");
  auto bytes = read_bytes(file);
  bytes.resize(bytes.size() / 2);
  write_bytes(file, bytes);
  Bridge bridge(temp.path(), {});
  const auto error = call_error(bridge, "load", {{"db", "sqlite:test.db"}});
  EXPECT_TRUE(error.starts_with("cannot load sqlite:test.db: ")) << error;
  EXPECT_NE(error.find("database disk image is malformed"), std::string::npos) << error;
  // The refused load wrote nothing to the damaged file.
  EXPECT_EQ(read_bytes(file), bytes);
}

}  // namespace
}  // namespace orvane::sql::test_support
