/*
 * Helpers that let SQL tests set up and inspect state outside the bridge under test. Files are
 * checked through a fresh SQLite connection opened and closed around each query, so no helper
 * keeps a handle between calls. Bridge calls are wrapped so an unexpected answer fails the test
 * but still returns an empty value, letting the test carry on. LockHolder forks a child that takes
 * an exclusive lock and reports over a pipe. A test creates the holder, calls wait_until_locked
 * before acting on the file, then wait_for_exit; the destructor kills a child that was never
 * reaped. Tmpfs mounting and process spawning give disk-full, read-only and separate-process cases
 * their environment.
 */
#include "support/sql_test_support.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace orvane::sql::test_support {
namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// The handle is wrapped before rc is checked because sqlite3_open_v2 can return a handle even on
// failure; that handle carries the error message and must still be closed. The 10 s busy timeout
// makes inspection wait out a LockHolder's lock instead of failing at once with SQLITE_BUSY.
Connection open_raw(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection db(raw);
  EXPECT_EQ(rc, SQLITE_OK) << "cannot open " << file << ": " << (db ? sqlite3_errmsg(db.get()) : "");
  if (db) sqlite3_busy_timeout(db.get(), 10'000);
  return db;
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-sql-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TextRows raw_query(const std::filesystem::path& file, const std::string& sql) {
  TextRows rows;
  auto db = open_raw(file);
  if (!db) return rows;
  char* error = nullptr;
  // sqlite3_exec calls the captureless lambda, converted to a C function pointer, once per result
  // row and passes &rows back through the void pointer. Returning 0 lets it continue to the next
  // row.
  const int rc = sqlite3_exec(
      db.get(), sql.c_str(),
      [](void* out, int columns, char** values, char**) {
        auto& collected = *static_cast<TextRows*>(out);
        collected.emplace_back();
        // SQL NULL is written as "NULL", so it reads the same as the text 'NULL'.
        for (int i = 0; i < columns; ++i) collected.back().emplace_back(values[i] ? values[i] : "NULL");
        return 0;
      },
      &rows, &error);
  // Rows gathered before a failing statement are still returned.
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
  sqlite3_free(error);
  return rows;
}

void raw_exec(const std::filesystem::path& file, const std::string& sql) { raw_query(file, sql); }

std::string integrity_of(const std::filesystem::path& file) {
  const auto rows = raw_query(file, "PRAGMA integrity_check");
  return rows.empty() || rows[0].empty() ? "no answer" : rows[0][0];
}

nlohmann::json call_ok(Bridge& bridge, std::string_view command, const nlohmann::json& args) {
  // The arguments are cut to 300 characters so a failure message stays readable when a large value
  // is passed.
  auto answer = bridge.handle(command, args);
  EXPECT_TRUE(answer.has_value()) << command << " " << args.dump().substr(0, 300)
                                  << " failed: " << (answer ? "" : answer.error());
  return answer ? *answer : nlohmann::json();
}

std::string call_error(Bridge& bridge, std::string_view command, const nlohmann::json& args) {
  auto answer = bridge.handle(command, args);
  EXPECT_FALSE(answer.has_value()) << command << " " << args.dump().substr(0, 300) << " unexpectedly answered "
                                   << (answer ? answer->dump() : "");
  return answer ? "" : answer.error();
}

void run_with_deadline(std::chrono::seconds limit, const std::string& what, const std::function<void()>& body) {
  // The packaged_task stores any exception body throws, and done.get() rethrows it on the calling
  // thread once the runner is joined.
  std::packaged_task<void()> task(body);
  auto done = task.get_future();
  std::thread runner(std::move(task));
  // On timeout the process ends with _Exit: the stuck thread cannot be stopped, and destroying it
  // while still joinable would call std::terminate.
  if (done.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "hung: %s did not finish within %lld s\n", what.c_str(),
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  runner.join();
  done.get();
}

LockHolder::LockHolder(const std::filesystem::path& file, const std::string& sql_in_transaction,
                       std::chrono::milliseconds hold) {
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  pid_ = ::fork();
  // The child uses _exit so it skips the atexit handlers and stream buffers it inherited from the
  // test process. Exit codes name the step that failed: 2 open, 3 begin or the statements, 4
  // signalling, 5 commit, 0 committed. It opens without CREATE, so the file must already exist.
  if (pid_ == 0) {
    ::close(fds[0]);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(2);
    sqlite3_busy_timeout(db, 10'000);
    // The lock and the caller's statements run in one exec. If either fails, the child exits with
    // 3 before signalling, and wait_until_locked returns false.
    const std::string begin = "BEGIN EXCLUSIVE; " + sql_in_transaction;
    if (sqlite3_exec(db, begin.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
    const char ready = 'L';
    if (::write(fds[1], &ready, 1) != 1) ::_exit(4);
    std::this_thread::sleep_for(hold);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(5);
    sqlite3_close(db);
    ::_exit(0);
  }
  ::close(fds[1]);
  ready_fd_ = fds[0];
  if (pid_ < 0) ADD_FAILURE() << "fork failed";
}

LockHolder::~LockHolder() {
  // pid_ is still positive only when wait_for_exit has not reaped the child, so it is killed and
  // reaped here.
  if (ready_fd_ >= 0) ::close(ready_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool LockHolder::wait_until_locked() {
  pollfd ready{ready_fd_, POLLIN, 0};
  char byte = 0;
  // Waits up to 10,000 ms. It is true only when the byte read is the 'L' the child sends after the
  // lock is held.
  return ::poll(&ready, 1, 10'000) == 1 && ::read(ready_fd_, &byte, 1) == 1 && byte == 'L';
}

int LockHolder::wait_for_exit() {
  // Polls every 10 ms, 2,000 times, for 20 s in all. The status is the exit code, or 128 plus the
  // signal number (137 for SIGKILL). pid_ is cleared so the destructor does not signal a reaped
  // pid.
  for (int waited_ms = 0; waited_ms < 20'000; waited_ms += 10) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "hung: the lock-holding process did not exit";
  return -1;
}

TmpfsMount::TmpfsMount(const std::filesystem::path& dir, const std::string& options) : dir_(dir) {
  std::filesystem::create_directories(dir_);
  // Mounting needs privilege. On failure the errno text is kept in why_not_ so a caller can report
  // why it skipped.
  if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
    mounted_ = true;
  } else {
    why_not_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
}

TmpfsMount::~TmpfsMount() {
  // MNT_DETACH detaches the mount even while files in it are still open.
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

bool TmpfsMount::remount_read_only() {
  // Changes the existing mount to read-only in place, keeping its files; false if the kernel
  // refuses.
  return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

extern "C" char** environ;

// The argument and environment arrays point into strings that stay alive until posix_spawnp
// returns.
pid_t spawn_process(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  const auto overridden = [&](std::string_view entry) {
    for (const auto& extra : extra_env) {
      // Entries are matched by their name including the '=', so "PATH=/x" replaces "PATH=/usr/bin"
      // but leaves "PATHX=1".
      if (entry.substr(0, entry.find('=') + 1) == std::string_view(extra).substr(0, extra.find('=') + 1)) return true;
    }
    return false;
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!overridden(*entry)) env.push_back(*entry);
  }
  // The extra entries go after the parent's remaining ones.
  for (const auto& entry : extra_env) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp looks args[0] up in PATH and returns an error number rather than setting errno.
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return -1;
  }
  return pid;
}

// Polls every 10 ms against a steady clock. On timeout the child is killed and reaped, so no
// zombie is left behind.
int wait_for_exit_of(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ADD_FAILURE() << "hung: process " << pid << " still running after " << limit.count() << " s";
  return -1;
}

}  // namespace orvane::sql::test_support
