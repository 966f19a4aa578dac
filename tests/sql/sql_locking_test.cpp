// Another process holding the database (a backup, an sqlite3 session) is
// waited out, not reported as a failure.
#include <thread>

#include <gtest/gtest.h>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

using SqlLockingTest = LoadedBridgeTest;

// Our row sorts after the other process's row, which shows the insert waited for the lock to be
// released instead of failing.
TEST_F(SqlLockingTest, ExecuteWaitsOutAnotherProcessHoldingAnExclusiveTransaction) {
  execute("CREATE TABLE t (v TEXT)");
  LockHolder other(file(), "INSERT INTO t VALUES ('other');", 2s);
  ASSERT_TRUE(other.wait_until_locked()) << "the second process never took the lock";
  // run_with_deadline bounds the wait at 30 s, so a lock that is never released fails the test
  // instead of hanging it.
  run_with_deadline(30s, "execute behind a locked database", [&] { execute("INSERT INTO t VALUES ($1)", {"ours"}); });
  EXPECT_EQ(other.wait_for_exit(), 0);
  EXPECT_EQ(select("SELECT v FROM t ORDER BY rowid"), json::parse(R"([{"v":"other"},{"v":"ours"}])"));
  EXPECT_EQ(integrity_of(file()), "ok");
}

TEST_F(SqlLockingTest, ExecuteWaitsOutTheSqliteShellHoldingTheWriteLock) {
  execute("CREATE TABLE t (v TEXT)");
  const auto ready = dir.path() / "cli-holds-lock";
  // The shell begins an immediate transaction and inserts. It then creates the ready file through
  // .shell and keeps the write lock for 2 more seconds before COMMIT.
  const pid_t cli = spawn_process({"sqlite3", file().string(), "BEGIN IMMEDIATE;", "INSERT INTO t VALUES ('cli');",
                                   ".shell touch '" + ready.string() + "'; sleep 2", "COMMIT;"});
  ASSERT_GT(cli, 0);
  // Polls for the ready file for up to 1000 × 10 ms = 10 s.
  for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(ready)) << "the sqlite3 shell never took the lock";
  run_with_deadline(30s, "execute behind the sqlite3 shell", [&] { execute("INSERT INTO t VALUES ($1)", {"ours"}); });
  EXPECT_EQ(wait_for_exit_of(cli, 20s), 0);
  EXPECT_EQ(select("SELECT v FROM t ORDER BY rowid"), json::parse(R"([{"v":"cli"},{"v":"ours"}])"));
}

TEST(SqlLockedLoadTest, LoadWaitsOutAnotherProcessLockingTheFile) {
  TempDir dir;
  const auto file = dir.path() / "test.db";
  // One of ours, as a rollback-journal file: an exclusive lock there keeps
  // even readers out.
  const Migration create{1, "create", "CREATE TABLE t (v TEXT);"};
  {
    Bridge creator(dir.path(), {{"sqlite:test.db", {create}}});
    call_ok(creator, "load", {{"db", "sqlite:test.db"}});
  }
  // The database is switched to the rollback journal after its creator bridge is gone, so the
  // other process's lock also blocks the reads that load needs.
  raw_exec(file, "PRAGMA journal_mode=DELETE");
  LockHolder other(file, "INSERT INTO t VALUES ('other');", 2s);
  ASSERT_TRUE(other.wait_until_locked()) << "the second process never took the lock";
  // Migration 2 is pending, so load must read and write behind the lock. Its row therefore lands
  // after 'other'.
  Bridge bridge(dir.path(), {{"sqlite:test.db", {create, {2, "two", "INSERT INTO t VALUES ('migrated');"}}}});
  run_with_deadline(30s, "load behind a locked database", [&] {
    EXPECT_EQ(call_ok(bridge, "load", {{"db", "sqlite:test.db"}}), "sqlite:test.db");
  });
  EXPECT_EQ(other.wait_for_exit(), 0);
  EXPECT_EQ(raw_query(file, "SELECT v FROM t ORDER BY rowid"), (TextRows{{"other"}, {"migrated"}}));
  EXPECT_EQ(integrity_of(file), "ok");
}

}  // namespace
}  // namespace orvane::sql::test_support
