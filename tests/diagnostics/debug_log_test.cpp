/*
 * Exercises debug_log, which appends one line per message to the file named by ORVANE_DEBUG_LOG,
 * or to a fixed /tmp path when the variable is empty or unset. The fixture points the variable at
 * a file inside a fresh mkdtemp directory and removes that directory afterwards. The tests plant
 * symlinks, hard links, a file owned by another user and a FIFO at that path, and each expects the
 * message to be dropped rather than written there. Other tests cover umask-governed creation,
 * appending without truncation and whole lines from concurrent threads.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"

namespace orvane::diagnostics {
namespace {

using ::testing::ElementsAre;

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test writes to a log of its own in a fresh temporary directory.
class DiagnosticLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable and afterwards
    // holds the directory's name.
    char pattern[] = "/tmp/orvane-log-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    log_path = dir / "debug.log";
    ::setenv("ORVANE_DEBUG_LOG", log_path.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ORVANE_DEBUG_LOG");
    // The error_code overload is used so a failed cleanup does not throw out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::vector<std::string> log_lines() const { return read_lines(log_path); }

  std::filesystem::path dir;
  std::filesystem::path log_path;
};

TEST_F(DiagnosticLog, AppendsOneLinePerMessage) {
  debug_log("first");
  // An empty message still yields its own newline, which is where the blank middle line comes
  // from.
  debug_log("");
  debug_log("third line");
  EXPECT_EQ(contents(log_path), "first\n\nthird line\n");
}

TEST_F(DiagnosticLog, CreatesFileWithModeMaskedByUmask) {
  // The umask is process-wide, so it is put back straight after the one write. With 027, group
  // write and all bits for others are cleared, giving the expected 0640.
  const mode_t previous = ::umask(027);
  debug_log("x");
  ::umask(previous);
  struct stat st {};
  ASSERT_EQ(::stat(log_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DiagnosticLog, NeverTruncatesExistingLog) {
  // Any pre-existing content must survive, so the log is opened for appending, not truncation.
  std::ofstream(log_path) << "earlier\n";
  debug_log("later");
  EXPECT_EQ(contents(log_path), "earlier\nlater\n");
}

TEST_F(DiagnosticLog, DefaultPathWhenVariableIsEmpty) {
  ::setenv("ORVANE_DEBUG_LOG", "", 1);
  EXPECT_EQ(debug_log_path(), "/tmp/orvane_debug.log");
  ::unsetenv("ORVANE_DEBUG_LOG");
  EXPECT_EQ(debug_log_path(), "/tmp/orvane_debug.log");
}

TEST_F(DiagnosticLog, DoesNotWriteThroughPlantedSymlink) {
  const auto victim = dir / "victim";
  std::ofstream(victim) << "precious\n";
  // The log path itself is the link, so following it would write into the victim.
  std::filesystem::create_symlink(victim, log_path);
  debug_log("injected");
  EXPECT_EQ(contents(victim), "precious\n");
  EXPECT_TRUE(std::filesystem::is_symlink(log_path));
}

TEST_F(DiagnosticLog, DoesNotCreateFileThroughDanglingSymlink) {
  // The target does not exist, so opening through the link with a create flag would make it.
  const auto target = dir / "created-by-attacker-choice";
  std::filesystem::create_symlink(target, log_path);
  debug_log("injected");
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(DiagnosticLog, DoesNotWriteIntoHardLinkedFile) {
  const auto victim = dir / "victim";
  std::ofstream(victim) << "precious\n";
  // A hard link is the same inode under a second name, so appending to log_path would change
  // victim.
  std::filesystem::create_hard_link(victim, log_path);
  debug_log("injected");
  EXPECT_EQ(contents(victim), "precious\n");
}

TEST_F(DiagnosticLog, DoesNotWriteIntoFileOwnedByAnotherUser) {
  // chown to another uid requires root, so the test skips for ordinary users.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file owned by another user";
  std::ofstream(log_path) << "theirs\n";
  ASSERT_EQ(::chown(log_path.c_str(), 65534, 65534), 0);
  // Mode 0666 lets anyone write, so only a check of the owner can keep the message out.
  ASSERT_EQ(::chmod(log_path.c_str(), 0666), 0);
  debug_log("ours");
  EXPECT_EQ(contents(log_path), "theirs\n");
}

TEST_F(DiagnosticLog, DoesNotBlockOnPlantedFifo) {
  ASSERT_EQ(::mkfifo(log_path.c_str(), 0666), 0);
  // Opening a FIFO for writing blocks until a reader appears, so the call runs on another thread
  // and is given 10 seconds.
  auto done = std::async(std::launch::async, [] { debug_log("into a pipe"); });
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Free the stuck writer so the test can end, then report.
    const int reader = ::open(log_path.c_str(), O_RDONLY | O_NONBLOCK);
    done.wait();
    if (reader >= 0) ::close(reader);
    FAIL() << "debug_log hung on a FIFO";
  }
}

TEST_F(DiagnosticLog, UnwritableLocationDropsTheLine) {
  ::setenv("ORVANE_DEBUG_LOG", (dir / "missing-dir/debug.log").c_str(), 1);
  // The parent directory does not exist and must not be created; the line is simply lost.
  debug_log("lost");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing-dir"));
}

TEST_F(DiagnosticLog, LinesFromManyThreadsStayWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      // 4 threads with 200 lines each make 800 lines. The three-digit padding lets the regex
      // require each line's whole shape.
      for (int i = 0; i < 200; ++i) debug_log(fmt::format("thread {} line {:03}", t, i));
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 800u);
  // MatchesRegex must match the entire line, so two messages interleaved within a line would fail
  // here.
  for (const auto& line : lines) EXPECT_THAT(line, ::testing::MatchesRegex("thread [0-3] line [0-9]{3}"));
}

}  // namespace
}  // namespace orvane::diagnostics
