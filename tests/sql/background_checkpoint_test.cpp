// The write-ahead log is copied back into the database file after the commit
// that filled it, on the checkpoint thread; a checkpoint that fails is told
// and costs nothing committed.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;
constexpr const char* kUrl = "sqlite:history.db";

// Waits up to 10 s for `done`; false when it never came.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class Reports {
 public:
  Bridge::FailureReport sink() {
    return [this](std::string_view message) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(message);
    };
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Counts the checkpoint thread's attempts, so a test can wait for one to
// have been made instead of sleeping and hoping it was.
class Attempts {
 public:
  Bridge::CheckpointAttempted sink() {
    return [this](std::string_view) {
      {
        std::lock_guard lock(mutex_);
        ++made_;
      }
      changed_.notify_all();
    };
  }
  int made() {
    std::lock_guard lock(mutex_);
    return made_;
  }
  // Waits up to 10 s for more than `seen` attempts; false when none came.
  bool more_than(int seen) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return made_ > seen; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int made_ = 0;
};

json insert(Bridge& bridge, const std::string& value) {
  return bridge.handle("execute", {{"db", kUrl}, {"query", "INSERT INTO t (v) VALUES ($1)"}, {"values", {value}}})
      .value_or(json("failed"));
}

TEST(BackgroundCheckpointTest, BigCommitsReachTheDatabaseFile) {
  TempDir dir;
  const auto file = dir.path() / "history.db";
  Reports reports;
  Bridge bridge(dir.path(), {}, nullptr, reports.sink());
  call_ok(bridge, "load", {{"db", kUrl}});
  call_ok(bridge, "execute", {{"db", kUrl}, {"query", "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"}});

  const std::string big(8 << 20, 'x');
  for (int i = 0; i < 4; ++i) ASSERT_NE(insert(bridge, std::to_string(i) + big), json("failed"));
  // Each commit leaves more than a checkpoint's worth in the log, and with
  // SQLite's own checkpoints switched off only the thread copies it back.
  EXPECT_TRUE(eventually([&] { return std::filesystem::file_size(file) >= 4 * big.size(); }))
      << std::filesystem::file_size(file);
  EXPECT_EQ(raw_query(file, "SELECT count(*), sum(length(v)) FROM t"),
            (TextRows{{"4", std::to_string(4 * (big.size() + 1))}}));
  EXPECT_EQ(integrity_of(file), "ok");
  EXPECT_TRUE(reports.lines().empty());
}

TEST(BackgroundCheckpointTest, CheckpointWithoutSpaceIsToldOnceAndLosesNothing) {
  TempDir temp;
  const auto mount_point = temp.path() / "small";
  TmpfsMount tmpfs(mount_point, "size=12m,mode=0700");
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why_not();
  const auto file = mount_point / "history.db";
  const auto ballast = mount_point / "ballast";
  write_bytes(ballast, std::string(2 << 20, 'b'));
  Reports reports;
  Attempts attempts;
  {
    Bridge bridge(mount_point, {}, nullptr, reports.sink());
    bridge.observe_checkpoints(attempts.sink());
    call_ok(bridge, "load", {{"db", kUrl}});
    call_ok(bridge, "execute", {{"db", kUrl}, {"query", "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"}});
    // 7 MB in the log fits; copying it into the file needs 7 MB more.
    ASSERT_NE(insert(bridge, std::string(7 << 20, 'a')), json("failed"));
    ASSERT_TRUE(attempts.more_than(0)) << "hung: the big commit asked for no checkpoint";
    ASSERT_FALSE(reports.lines().empty()) << "no checkpoint failure was told";
    const std::string told = reports.lines().front();
    EXPECT_NE(told.find("history.db could not be copied back: database or disk is full"), std::string::npos) << told;

    // Room for a small commit, not for the copy: the same failure again is
    // not told again.
    std::filesystem::remove(ballast);
    const int before = attempts.made();
    ASSERT_NE(insert(bridge, "small"), json("failed"));
    ASSERT_TRUE(attempts.more_than(before)) << "hung: the small commit asked for no checkpoint";
    EXPECT_EQ(reports.lines().size(), 1u);
    EXPECT_EQ(call_ok(bridge, "select", {{"db", kUrl}, {"query", "SELECT count(*) AS n FROM t"}}),
              json::array({{{"n", 2}}}));
  }
  EXPECT_EQ(raw_query(file, "SELECT count(*), max(length(v)) FROM t"), (TextRows{{"2", std::to_string(7 << 20)}}));
  EXPECT_EQ(integrity_of(file), "ok");
}

}  // namespace
}  // namespace orvane::sql::test_support
