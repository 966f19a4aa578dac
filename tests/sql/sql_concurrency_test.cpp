// Command workers share one connection per database: statements from many
// threads at once must neither fail nor see each other's results.
#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

using SqlConcurrencyTest = LoadedBridgeTest;

TEST_F(SqlConcurrencyTest, ManyThreadsExecuteAndSelectWithoutError) {
  execute("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT NOT NULL)");
  constexpr int kThreads = 6;
  constexpr int kInsertsEach = 150;
  std::atomic<int> errors{0};
  std::atomic<int> mismatches{0};
  // One list per thread, written only by that thread, so no lock is needed.
  std::vector<std::vector<int64_t>> ids(kThreads);

  run_with_deadline(60s, "concurrent executes", [&] {
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&, t] {
        for (int i = 0; i < kInsertsEach; ++i) {
          // Unique for each thread and step, e.g. "3-17", so the row read back shows whose insert
          // it was.
          const std::string value = std::to_string(t) + "-" + std::to_string(i);
          auto inserted =
              bridge.handle("execute", {{"db", kUrl}, {"query", "INSERT INTO t (v) VALUES ($1)"}, {"values", {value}}});
          if (!inserted) {
            ++errors;
            continue;
          }
          // The second element of execute's answer is taken as the new row's id.
          const int64_t id = (*inserted)[1].get<int64_t>();
          ids[t].push_back(id);
          // The id answered must be this thread's own row, not a neighbour's.
          auto row =
              bridge.handle("select", {{"db", kUrl}, {"query", "SELECT v FROM t WHERE id = $1"}, {"values", {id}}});
          if (!row)
            ++errors;
          else if (*row != json::array({{{"v", value}}}))
            ++mismatches;
        }
      });
    }
    for (auto& worker : workers) worker.join();
  });

  EXPECT_EQ(errors.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
  std::set<int64_t> distinct;
  for (const auto& list : ids) distinct.insert(list.begin(), list.end());
  // 6 × 150 = 900 ids, all different: no two inserts were answered with the same id.
  EXPECT_EQ(distinct.size(), size_t{kThreads * kInsertsEach});
  EXPECT_EQ(select("SELECT count(*) AS n FROM t"), json::array({{{"n", kThreads * kInsertsEach}}}));
  // Concurrent writes must leave the file's structure sound.
  EXPECT_EQ(integrity_of(file()), "ok");
}

TEST_F(SqlConcurrencyTest, CloseDuringStatementsAnswersEveryCallCleanly) {
  execute("CREATE TABLE t (v)");
  std::atomic<int> unexpected{0};
  run_with_deadline(60s, "close during statements", [&] {
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
      workers.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
          auto answer = bridge.handle("execute", {{"db", kUrl}, {"query", "INSERT INTO t VALUES (1)"}});
          // Once the close is done, the only allowed error is that the database is not loaded; any
          // other error is counted as unexpected.
          if (!answer && answer.error() != "database sqlite:test.db is not loaded") ++unexpected;
        }
      });
    }
    // Lets some inserts start before the close arrives among them.
    std::this_thread::sleep_for(5ms);
    bridge.handle("close", {{"db", kUrl}});
    for (auto& worker : workers) worker.join();
  });
  EXPECT_EQ(unexpected.load(), 0);
  // The file must come through a close made mid-statement intact.
  EXPECT_EQ(integrity_of(file()), "ok");
}

TEST(SqlConcurrentLoadTest, SimultaneousLoadsMigrateOnce) {
  TempDir dir;
  // One migration that creates a and inserts one row, so a second run would leave two rows.
  Bridge bridge(dir.path(), {{"sqlite:test.db", {{1, "one", "CREATE TABLE a (x); INSERT INTO a VALUES (1);"}}}});
  std::atomic<int> answered{0};
  run_with_deadline(60s, "simultaneous loads", [&] {
    std::vector<std::thread> loaders;
    for (int t = 0; t < 6; ++t) {
      loaders.emplace_back([&] {
        auto loaded = bridge.handle("load", {{"db", "sqlite:test.db"}});
        if (loaded && *loaded == "sqlite:test.db") ++answered;
      });
    }
    for (auto& loader : loaders) loader.join();
  });
  // All six loads must succeed and answer with the url, including the ones that did not run the
  // migration.
  EXPECT_EQ(answered.load(), 6);
  EXPECT_EQ(raw_query(dir.path() / "test.db", "SELECT count(*) FROM a"), TextRows{{"1"}});
  // A single bookkeeping row: version 1 was recorded once.
  EXPECT_EQ(raw_query(dir.path() / "test.db", "SELECT count(*) FROM _orvane_migrations"), TextRows{{"1"}});
}

}  // namespace
}  // namespace orvane::sql::test_support
