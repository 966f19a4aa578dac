/*
 * Tests dispatch_desktop_command with its bodies injected through DesktopCommandBodies. Each body
 * records a word in ran, so a test can see whether a body ran and in what order. The dispatcher
 * returns whether it recognised the name and answers through the invocation's reply. The tests
 * cover a null answer on success, a body's error passed through, argument errors answered before
 * any body runs, and foreign names declined with no reply.
 */
#include "app/desktop_commands.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/fake_shell.h"

namespace orvane::app {
namespace {

using nlohmann::json;

// The bodies capture this, so a copy of the struct would still write into the original's ran and
// shape.
struct DesktopDispatch {
  std::shared_ptr<test_support::FakeApp> app = std::make_shared<test_support::FakeApp>();
  std::optional<Result<json>> answer;
  std::vector<std::string> ran;
  std::vector<shell::LogicalRect> shape;
  DesktopCommandBodies bodies{
      .set_capture_paused =
          [this](const shell::AppHandle&, bool paused) {
            ran.push_back(paused ? "pause" : "resume");
            return Status{};
          },
      .set_launch_at_login = [this](const shell::AppHandle&, bool enabled) -> Status {
        ran.push_back(enabled ? "login on" : "login off");
        if (enabled) return fail("cannot write the autostart entry");
        return {};
      },
      .set_window_shape =
          [this](const shell::AppHandle&, const std::vector<shell::LogicalRect>& rects) {
            ran.push_back("shape");
            shape = rects;
            return Status{};
          },
  };

  // answer is not reset between runs, so it always holds the latest reply. The argument-error test
  // builds a fresh struct for each case instead.
  bool run(const std::string& command, json args) {
    shell::Invocation invocation{.command = command,
                                 .args = std::move(args),
                                 .reply = [this](Result<json> a) { answer = std::move(a); },
                                 .app = app};
    return dispatch_desktop_command(invocation, bodies);
  }
};

TEST(DesktopCommands, RunTheirBodiesAndAnswerNullOrTheBodysError) {
  DesktopDispatch d;
  ASSERT_TRUE(d.run("set_capture_paused", {{"paused", true}}));
  EXPECT_EQ(d.answer->value(), json(nullptr));
  ASSERT_TRUE(d.run("set_launch_at_login", {{"enabled", true}}));
  EXPECT_EQ(d.answer->error(), "cannot write the autostart entry");
  // A fractional x (1.5) is accepted. The test expects the body to receive the converted rect {1,
  // 0, 11, 10}, not the raw JSON numbers.
  ASSERT_TRUE(d.run("set_window_shape", {{"rects", json::parse(R"([{"x":1.5,"y":0,"width":10,"height":10}])")}}));
  EXPECT_EQ(d.answer->value(), json(nullptr));
  EXPECT_EQ(d.shape, (std::vector<shell::LogicalRect>{{1, 0, 11, 10}}));
  // Every body ran exactly once in call order, including the one whose answer was an error.
  EXPECT_EQ(d.ran, (std::vector<std::string>{"pause", "login on", "shape"}));
}

TEST(DesktopCommands, ArgumentErrorsAreAnsweredWithoutRunningTheBody) {
  struct Case {
    const char* command;
    json args;
    const char* error_part;
  };
  // Neither the number 1 nor the string "true" is coerced to a boolean. A key meant for another
  // command counts as missing. A rect without all its fields is refused with an error that names
  // rects.
  const Case cases[] = {
      {"set_capture_paused", json::object(), "missing required key paused"},
      {"set_capture_paused", {{"paused", 1}}, "expected a boolean"},
      {"set_capture_paused", {{"paused", "true"}}, "expected a boolean"},
      {"set_launch_at_login", {{"paused", true}}, "missing required key enabled"},
      {"set_window_shape", json::object(), "missing required key rects"},
      {"set_window_shape", {{"rects", {{"x", 0}}}}, "rects"},
  };
  for (const Case& c : cases) {
    DesktopDispatch d;
    ASSERT_TRUE(d.run(c.command, c.args)) << c.command;
    ASSERT_TRUE(d.answer.has_value());
    ASSERT_FALSE(d.answer->has_value()) << c.command << " " << c.args.dump();
    // Only a part of the message is matched, so wording around the key may change without breaking
    // this.
    EXPECT_NE(d.answer->error().find(c.error_part), std::string::npos) << d.answer->error();
    EXPECT_TRUE(d.ran.empty()) << c.command;
  }
}

TEST(DesktopCommands, OtherNamesAreLeftAlone) {
  DesktopDispatch d;
  // copy_to_clipboard is not a desktop command. Returning false with no reply leaves the
  // invocation for another dispatcher.
  EXPECT_FALSE(d.run("copy_to_clipboard", {{"content", "x"}, {"contentType", "text"}}));
  EXPECT_FALSE(d.answer.has_value());
}

}  // namespace
}  // namespace orvane::app
