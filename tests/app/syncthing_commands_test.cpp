/*
 * Tests dispatch_syncthing_command with injected share_folder and devices bodies. Each body
 * records its call in ran. share_folder fails for "/broken", and devices always throws, so the
 * test can check that a thrown exception becomes an error answer. The tests cover JSON passed
 * through, errors passed through, a folder that devices does not require, argument errors answered
 * before any body runs, and foreign commands declined.
 */
#include "app/syncthing_commands.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/fake_shell.h"

namespace orvane::app {
namespace {

using nlohmann::json;

struct SyncthingDispatch {
  std::shared_ptr<test_support::FakeApp> app = std::make_shared<test_support::FakeApp>();
  std::optional<Result<json>> answer;
  std::vector<std::string> ran;
  SyncthingCommandBodies bodies{
      .share_folder = [this](const std::filesystem::path& folder) -> Result<json> {
        ran.push_back("share " + folder.string());
        if (folder == "/broken") return fail("no API key found in /c/config.xml");
        return json{{"folder_id", "orvane-sync"}};
      },
      .devices = [this](const std::filesystem::path& folder) -> Result<json> {
        ran.push_back("devices " + folder.string());
        // The dispatcher must catch this. The expected answer is the bare message "boom", with no
        // prefix added.
        throw std::runtime_error("boom");
      },
  };

  bool run(const std::string& command, json args) {
    // Cleared on every run, so a run that never replies cannot show the previous run's answer.
    answer.reset();
    shell::Invocation invocation{.command = command,
                                 .args = std::move(args),
                                 .reply = [this](Result<json> a) { answer = std::move(a); },
                                 .app = app};
    return dispatch_syncthing_command(invocation, bodies);
  }
};

TEST(SyncthingCommands, AnswerTheBodysJsonOrItsErrorAndNeverThrow) {
  SyncthingDispatch d;
  ASSERT_TRUE(d.run("add_sync_folder_to_syncthing", {{"folder", "/home/u/Sync"}}));
  EXPECT_EQ(d.answer->value(), (json{{"folder_id", "orvane-sync"}}));
  ASSERT_TRUE(d.run("add_sync_folder_to_syncthing", {{"folder", "/broken"}}));
  EXPECT_EQ(d.answer->error(), "no API key found in /c/config.xml");
  // The folder is optional for the devices; a throwing body is an answer too.
  ASSERT_TRUE(d.run("get_syncthing_devices", json::object()));
  EXPECT_EQ(d.answer->error(), "boom");
  // The devices entry ends in a space because the body got an empty path when no folder was given.
  EXPECT_EQ(d.ran, (std::vector<std::string>{"share /home/u/Sync", "share /broken", "devices "}));
}

TEST(SyncthingCommands, ArgumentErrorsAreAnsweredWithoutRunningTheBody) {
  // A missing or non-string folder is refused for sharing. For devices the folder may be left out,
  // but it must be a string when given.
  const std::pair<const char*, json> cases[] = {
      {"add_sync_folder_to_syncthing", json::object()},
      {"add_sync_folder_to_syncthing", {{"folder", 3}}},
      {"get_syncthing_devices", {{"folder", true}}},
  };
  for (const auto& [command, args] : cases) {
    SCOPED_TRACE(args.dump());
    SyncthingDispatch d;
    ASSERT_TRUE(d.run(command, args));
    ASSERT_TRUE(d.answer.has_value());
    ASSERT_FALSE(d.answer->has_value());
    // Every case names the folder argument in its error, whichever command it belongs to.
    EXPECT_NE(d.answer->error().find("invalid args `folder`"), std::string::npos) << d.answer->error();
    EXPECT_TRUE(d.ran.empty());
  }
}

TEST(SyncthingCommands, OtherCommandsAreLeftAlone) {
  SyncthingDispatch d;
  // get_sync_status is not claimed here. false and no reply leave it for another dispatcher.
  EXPECT_FALSE(d.run("get_sync_status", json::object()));
  EXPECT_FALSE(d.answer.has_value());
}

}  // namespace
}  // namespace orvane::app
