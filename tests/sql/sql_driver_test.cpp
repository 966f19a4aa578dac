// The JSON-lines driver answers each request line with one line, keeps going
// after malformed input, and uses the real schema.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include <gtest/gtest.h>

#include "support/sql_test_support.h"

// Set in build_paths.cpp.
extern const char* const orvane_sql_driver_path;

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;

// Runs the driver with `input` on stdin and answers its stdout, within 30 s.
std::string run_driver(const std::filesystem::path& config_dir, const std::string& input) {
  // The driver reads to_child as its standard input and writes from_child as its standard output.
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  // The child closes the write end of its own input. If it kept it open, its stdin would never
  // reach end of file and getline would wait forever.
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  const std::string env_dir = "ORVANE_CONFIG_DIR=" + config_dir.string();
  char* const argv[] = {const_cast<char*>(orvane_sql_driver_path), nullptr};
  // The environment holds only ORVANE_CONFIG_DIR, so the driver puts its database in config_dir
  // whatever HOME or XDG_CONFIG_HOME say on the test machine.
  char* const envp[] = {const_cast<char*>(env_dir.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, orvane_sql_driver_path, &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  if (spawned != 0) return "spawn failed";
  // Small enough to fit the pipe buffer, so writing all first cannot block.
  EXPECT_EQ(::write(to_child[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(to_child[1]);
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd readable{from_child[0], POLLIN, 0};
    // Each poll waits at most one second, so the 30 s deadline is checked even while the driver
    // writes nothing. On timeout the driver is killed and the partial output is returned.
    if (std::chrono::steady_clock::now() > deadline || ::poll(&readable, 1, 1000) < 0) {
      ADD_FAILURE() << "hung: the driver did not finish";
      ::kill(pid, SIGKILL);
      break;
    }
    // Nothing arrived within that second, so go round again.
    if (readable.revents == 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(from_child[0], buffer, sizeof buffer);
    // End of file comes when the driver exits, which works only because the parent has already
    // closed its own copy of from_child[1].
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  ::close(from_child[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The driver leaves with status 0 once it has read the last input line.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "driver status " << status;
  return output;
}

// Parses each output line as one JSON answer. A line that is not JSON makes json::parse throw.
std::vector<json> lines_of(const std::string& output) {
  std::vector<json> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(SqlDriverTest, AnswersEachLineAndSurvivesMalformedOnes) {
  TempDir temp;
  const auto config = temp.path() / "config";
  // Nine lines, one of them blank, which the driver skips without answering, so eight answers are
  // expected. Each answer carries its request's id, or null when the line is not a JSON object, as
  // with plain text or the array.
  const std::string input =
      R"j({"id":1,"cmd":"plugin:sql|load","args":{"db":"sqlite:orvane.db"}})j"
      "\n"
      "this is not json\n"
      "\n"
      R"j({"id":"two","cmd":"plugin:sql|select","args":{"db":"sqlite:orvane.db","query":"SELECT value FROM settings WHERE key = $1","values":["history_limit"]}})j"
      "\n"
      R"j({"id":3,"cmd":"plugin:sql|execute","args":{"db":"sqlite:orvane.db","query":"INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ($1, $2, $3, $4)","values":["hi","text",null,"ab"]}})j"
      "\n"
      R"j({"id":4,"cmd":"copy_to_clipboard","args":{}})j"
      "\n"
      R"j({"id":5,"cmd":"plugin:sql|select","args":{"db":"sqlite:orvane.db","query":"SELECT nope"}})j"
      "\n"
      R"j([1,2,3])j"
      "\n"
      R"j({"id":6,"cmd":"plugin:sql|select","args":{"db":"sqlite:orvane.db","query":"SELECT id, content, is_pinned FROM clipboard_history"}})j"
      "\n";
  const auto answers = lines_of(run_driver(config, input));
  const std::vector<json> expected = {
      json::parse(R"j({"id":1,"ok":"sqlite:orvane.db"})j"),
      json::parse(R"j({"id":null,"error":"malformed request: expected one JSON object per line"})j"),
      json::parse(R"j({"id":"two","ok":[{"value":"500"}]})j"),
      json::parse(R"j({"id":3,"ok":[1,1]})j"),
      json::parse(R"j({"id":4,"error":"malformed request: cmd must be \"plugin:sql|<command>\""})j"),
      json::parse(R"j({"id":5,"error":"no such column: nope"})j"),
      json::parse(R"j({"id":null,"error":"malformed request: expected one JSON object per line"})j"),
      json::parse(R"j({"id":6,"ok":[{"content":"hi","id":1,"is_pinned":0}]})j"),
  };
  // nlohmann::json objects compare without regard to key order, so the column order of the select
  // answer does not matter.
  EXPECT_EQ(answers, expected);
  struct stat info {};
  ASSERT_EQ(::stat((config / "orvane.db").c_str(), &info), 0);
  // A file created through the driver is readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace orvane::sql::test_support
