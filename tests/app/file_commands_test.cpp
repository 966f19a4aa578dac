// The card's question about a files entry: which paths still exist. Looked
// up against a real temporary folder; nothing is read.
#include "app/file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "support/fake_shell.h"

namespace orvane::app {
namespace {

using nlohmann::json;

// Returns the reply if there was one. If recognised is given, it receives the dispatcher's return
// value, which can be false even when no reply arrives.
std::optional<Result<json>> run(const std::string& command, json args, bool* recognised = nullptr) {
  std::optional<Result<json>> answer;
  shell::Invocation invocation{.command = command,
                               .args = std::move(args),
                               .reply = [&](Result<json> reply) { answer = std::move(reply); },
                               .app = std::make_shared<test_support::FakeApp>()};
  const bool handled = dispatch_file_command(invocation);
  if (recognised) *recognised = handled;
  return answer;
}

TEST(PathsExist, AnswersOneBooleanPerPathInOrder) {
  // The process id in the folder name keeps concurrent test runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("orvane-paths-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "folder");
  std::ofstream(dir / "file \xC3\xA9.txt") << "never read";
  // The link points at a path that is never created, so it dangles.
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  const auto answer = run("paths_exist", {{"paths",
                                           {(dir / "file \xC3\xA9.txt").string(), (dir / "gone.txt").string(),
                                            (dir / "folder").string(), (dir / "dangling").string(), ""}}});
  // Cleans up before any assertion, so a failing check does not leave the folder behind.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(answer && *answer) << (answer ? answer->error() : "no answer");
  EXPECT_EQ(**answer, json({true, false, true, false, false}));
}

TEST(PathsExist, RefusesArgumentsThatAreNotAListOfStrings) {
  // Covers a missing key, a string instead of a list, and a list that holds a number.
  for (const json& args : {json::object(), json{{"paths", "/tmp"}}, json{{"paths", {"/tmp", 3}}}}) {
    const auto answer = run("paths_exist", args);
    ASSERT_TRUE(answer) << args.dump();
    ASSERT_FALSE(*answer) << args.dump();
    EXPECT_NE(answer->error().find("paths_exist"), std::string::npos) << answer->error();
  }
}

TEST(PathsExist, OtherCommandsAreNotItsOwn) {
  bool recognised = true;
  // An unrecognised command gets no reply, so the optional is empty and converts to false.
  EXPECT_FALSE(run("copy_to_clipboard", json::object(), &recognised));
  EXPECT_FALSE(recognised);
}

}  // namespace
}  // namespace orvane::app
