// Shared helpers for the SQL bridge and schema tests: temporary directories,
// an independent SQLite connection to inspect files, deadlines, and a second
// process that holds a database locked.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sql/bridge.h"

namespace orvane::sql::test_support {

// A fresh directory under the system temp dir, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

// Rows as text (NULL as "NULL"), read through a connection of its own so the
// checks do not depend on the code under test. Fails the test on error.
using TextRows = std::vector<std::vector<std::string>>;
TextRows raw_query(const std::filesystem::path& file, const std::string& sql);
void raw_exec(const std::filesystem::path& file, const std::string& sql);
// "ok" when the file is sound.
std::string integrity_of(const std::filesystem::path& file);

// Calls the bridge and fails the test (returning null) on an error answer.
nlohmann::json call_ok(Bridge& bridge, std::string_view command, const nlohmann::json& args);
// Calls the bridge and answers the error message, failing the test on success.
std::string call_error(Bridge& bridge, std::string_view command, const nlohmann::json& args);

// Runs `body` on a thread; if it has not finished after `limit`, reports
// "hung" and ends the process, since a stuck thread cannot be reclaimed.
void run_with_deadline(std::chrono::seconds limit, const std::string& what, const std::function<void()>& body);

// A second process that opens `file`, runs "BEGIN EXCLUSIVE" and then
// `sql_in_transaction`, holds the lock for `hold`, then commits.
class LockHolder {
 public:
  LockHolder(const std::filesystem::path& file, const std::string& sql_in_transaction, std::chrono::milliseconds hold);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  // True once the child holds the lock (waits at most 10 s).
  bool wait_until_locked();
  // The child's exit status; 0 when it committed. Kills it after 20 s.
  int wait_for_exit();

 private:
  pid_t pid_ = -1;
  int ready_fd_ = -1;
};

// A tmpfs mounted on `dir` for one test (the disk-full and read-only cases).
// mounted() is false where mounting is not allowed; callers skip then.
class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& dir, const std::string& options);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  bool remount_read_only();

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
  std::string why_not_;
};

// Starts `argv` with extra environment entries ("NAME=value"); the caller
// waits for it with wait_for_exit_of.
pid_t spawn_process(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env = {});
// Exit status, or -1 (after killing it and failing the test with "hung")
// when it runs past `limit`.
int wait_for_exit_of(pid_t pid, std::chrono::seconds limit);

// A bridge with no migrations over "sqlite:test.db" in a fresh directory.
class LoadedBridgeTest : public ::testing::Test {
 protected:
  static constexpr const char* kUrl = "sqlite:test.db";
  void SetUp() override { ASSERT_EQ(call_ok(bridge, "load", {{"db", kUrl}}), kUrl); }
  nlohmann::json select(const std::string& query, nlohmann::json values = nlohmann::json::array()) {
    return call_ok(bridge, "select", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  nlohmann::json execute(const std::string& query, nlohmann::json values = nlohmann::json::array()) {
    return call_ok(bridge, "execute", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  std::string select_error(const std::string& query, nlohmann::json values = nlohmann::json::array()) {
    return call_error(bridge, "select", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  std::filesystem::path file() const { return dir.path() / "test.db"; }

  TempDir dir;
  Bridge bridge{dir.path(), {}};
};

}  // namespace orvane::sql::test_support
