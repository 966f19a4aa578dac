/*
 * Tests dispatch_command against a fake shell. Each Dispatch records the reply and replaces every
 * command body with a counter, and its clipboard lane runs tasks inline while counting them. The
 * table test checks argument typing per command: an accepted call runs its body exactly once, via
 * the worker pool (FakeApp's spawned count) or the lane, and answers null; a refused one names the
 * command and the bad key and runs nothing. Further tests cover exact name matching, body errors
 * and exceptions, and copies that wait on the clipboard without taking the worker pool.
 */
#include "app/command_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "support/fake_shell.h"

namespace orvane::app {
namespace {

using nlohmann::json;

// What the fake bodies saw: the last reply, how many bodies ran, and the last arguments they were
// given.
struct Recorded {
  // Stays empty until a reply arrives; an unknown command leaves it empty.
  std::optional<Result<json>> answer;
  int bodies_run = 0;
  std::string content;
  std::string content_type;
  uint64_t width = 0;
  uint64_t height = 0;
};

// The bodies capture this, so a Dispatch must stay where it was built; a copy's bodies would still
// update the original.
struct Dispatch {
  std::shared_ptr<test_support::FakeApp> app = std::make_shared<test_support::FakeApp>();
  Recorded recorded;
  // bodies is initialised before clipboard_lane_runs, which is safe because the lambdas only touch
  // that counter when called, after construction.
  CommandBodies bodies{
      .copy_text =
          [this](const std::string& content, const std::string& type) {
            ++recorded.bodies_run;
            recorded.content = content;
            recorded.content_type = type;
            return Status{};
          },
      .copy_image =
          [this](const std::string& content, uint64_t w, uint64_t h) {
            ++recorded.bodies_run;
            recorded.content = content;
            recorded.width = w;
            recorded.height = h;
            return Status{};
          },
      .hide_window = [this](const shell::AppHandle&) { ++recorded.bodies_run; },
      .toggle_main_window = [this](const shell::AppHandle&) { ++recorded.bodies_run; },
      // Inline, but counted: a body must never run on the dispatching thread.
      .run_clipboard_work =
          [this](std::function<void()> task) {
            ++clipboard_lane_runs;
            task();
          },
  };
  int clipboard_lane_runs = 0;

  // The reply stores its answer in recorded. Returns whether the dispatcher took the command.
  bool run(const std::string& command, json args) {
    shell::Invocation invocation{.command = command,
                                 .args = std::move(args),
                                 .reply = [this](Result<json> answer) { recorded.answer = std::move(answer); },
                                 .app = app};
    return dispatch_command(invocation, bodies);
  }
};

// One row of the argument table, parsed from JSON text at run time.
struct ArgumentCase {
  const char* name;
  const char* command;
  const char* args;
  bool accepted;           // the body runs and the answer is null
  const char* error_part;  // for a refusal: part of the message
};

// Makes gtest print a case by its name.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class CommandArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandArguments, FollowTheTypeRules) {
  const ArgumentCase& c = GetParam();
  Dispatch d;
  // The dispatcher must take every command in the table; argument errors come back through the
  // reply, not the return value.
  ASSERT_TRUE(d.run(c.command, json::parse(c.args)));
  ASSERT_TRUE(d.recorded.answer.has_value());
  if (c.accepted) {
    ASSERT_TRUE(d.recorded.answer->has_value()) << d.recorded.answer->error();
    EXPECT_TRUE(d.recorded.answer->value().is_null());
    EXPECT_EQ(d.recorded.bodies_run, 1);
    // Exactly one hand-off, to the pool or the lane, for each accepted call.
    EXPECT_EQ(d.app->spawned + d.clipboard_lane_runs, 1) << "the body must run on the worker pool or the lane";
  } else {
    ASSERT_FALSE(d.recorded.answer->has_value());
    EXPECT_NE(d.recorded.answer->error().find(c.error_part), std::string::npos) << d.recorded.answer->error();
    // Besides the bad key, the message must contain the command's name.
    EXPECT_NE(d.recorded.answer->error().find(c.command), std::string::npos) << "the message names the command";
    EXPECT_EQ(d.recorded.bodies_run, 0) << "an argument error must stop the body";
    EXPECT_EQ(d.app->spawned + d.clipboard_lane_runs, 0);
  }
}

// Integers across the full uint64 range are accepted. Fractions, a decimal point even in 1.0,
// negatives, strings and 2^64 are refused. Keys are case-sensitive, and extra keys are ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandArguments,
    ::testing::Values(
        ArgumentCase{"text", "copy_to_clipboard", R"({"content":"hi","contentType":"text"})", true, ""},
        ArgumentCase{"text_with_formats", "copy_to_clipboard",
                     R"({"content":"hi","contentType":"text","formats":{"text/html":"<b>hi</b>"}})", true, ""},
        ArgumentCase{"formats_null", "copy_to_clipboard", R"({"content":"hi","contentType":"text","formats":null})",
                     true, ""},
        ArgumentCase{"formats_not_object", "copy_to_clipboard",
                     R"({"content":"hi","contentType":"text","formats":"<b>hi</b>"})", false, "formats"},
        ArgumentCase{"format_not_string", "copy_to_clipboard",
                     R"({"content":"hi","contentType":"files","formats":{"text/uri-list":1}})", false, "formats"},
        ArgumentCase{"extra_keys_ignored", "copy_to_clipboard",
                     R"({"content":"hi","contentType":"text","width":-3,"x":null})", true, ""},
        ArgumentCase{"missing_content_type", "copy_to_clipboard", R"({"content":"hi"})", false, "contentType"},
        ArgumentCase{"snake_case_key_is_not_the_key", "copy_to_clipboard", R"({"content":"hi","content_type":"text"})",
                     false, "contentType"},
        ArgumentCase{"content_not_string", "copy_to_clipboard", R"({"content":5,"contentType":"text"})", false,
                     "content"},
        ArgumentCase{"content_type_null", "copy_to_clipboard", R"({"content":"a","contentType":null})", false,
                     "contentType"},
        ArgumentCase{"image_zero_size", "copy_image_to_clipboard", R"({"content":"AA==","width":0,"height":0})", true,
                     ""},
        ArgumentCase{"image_max_u64", "copy_image_to_clipboard",
                     R"({"content":"AA==","width":18446744073709551615,"height":1})", true, ""},
        ArgumentCase{"image_fraction", "copy_image_to_clipboard", R"({"content":"AA==","width":1.5,"height":1})", false,
                     "width"},
        ArgumentCase{"image_decimal_point", "copy_image_to_clipboard", R"({"content":"AA==","width":1.0,"height":1})",
                     false, "width"},
        ArgumentCase{"image_negative", "copy_image_to_clipboard", R"({"content":"AA==","width":-1,"height":1})", false,
                     "width"},
        ArgumentCase{"image_too_large", "copy_image_to_clipboard",
                     R"({"content":"AA==","width":18446744073709551616,"height":1})", false, "width"},
        ArgumentCase{"image_missing_height", "copy_image_to_clipboard", R"({"content":"AA==","width":1})", false,
                     "height"},
        ArgumentCase{"image_height_string", "copy_image_to_clipboard", R"({"content":"AA==","width":1,"height":"2"})",
                     false, "height"},
        ArgumentCase{"hide_ignores_keys", "hide_window", R"({"anything":1})", true, ""},
        ArgumentCase{"toggle_reads_nothing", "toggle_main_window", R"({})", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The body receives the parsed arguments unchanged.
TEST(CommandDispatcher, PassesValuesThrough) {
  Dispatch d;
  d.run("copy_image_to_clipboard", json::parse(R"({"content":"AAAA","width":7,"height":9})"));
  EXPECT_EQ(d.recorded.content, "AAAA");
  EXPECT_EQ(d.recorded.width, 7u);
  EXPECT_EQ(d.recorded.height, 9u);
}

// Names that differ by case, by a trailing space or by an embedded NUL (the 19-byte string), the
// empty name and a plugin-style name are all declined, and no reply is sent.
TEST(CommandDispatcher, NamesAreComparedExactly) {
  for (const std::string& name :
       {std::string("Hide_window"), std::string("hide_window "), std::string("hide"),
        std::string("copy_to_clipboard\0x", 19), std::string(), std::string("plugin:sql|load")}) {
    Dispatch d;
    EXPECT_FALSE(d.run(name, json::object())) << name;
    EXPECT_FALSE(d.recorded.answer.has_value()) << "an unknown name is left for the shell to answer";
  }
}

// A Status error from the body becomes the reply's error text verbatim. The contentType "Text"
// passes argument checking and reaches the body.
TEST(CommandDispatcher, BodyErrorsAnswerTheirMessage) {
  Dispatch d;
  d.bodies.copy_text = [](const std::string&, const std::string&) -> Status { return fail("Unknown content type"); };
  d.run("copy_to_clipboard", json::parse(R"({"content":"a","contentType":"Text"})"));
  ASSERT_TRUE(d.recorded.answer.has_value());
  ASSERT_FALSE(d.recorded.answer->has_value());
  EXPECT_EQ(d.recorded.answer->error(), "Unknown content type");
}

// An exception from a body must neither escape dispatch_command nor leave the call unanswered.
TEST(CommandDispatcher, ABodyThatThrowsIsAnsweredNotPropagated) {
  Dispatch d;
  d.bodies.copy_text = [](const std::string&, const std::string&) -> Status { throw std::runtime_error("boom"); };
  EXPECT_NO_THROW(d.run("copy_to_clipboard", json::parse(R"({"content":"a","contentType":"text"})")));
  ASSERT_TRUE(d.recorded.answer.has_value());
  EXPECT_FALSE(d.recorded.answer->has_value());
}

// Copies that wait on the clipboard (an owner that trickles, a frozen X
// server) must not take the worker pool's threads: the page's SQL runs there.
TEST(CommandDispatcher, CopiesWaitingOnTheClipboardLeaveTheWorkerPoolFree) {
  // Each copy blocks in its body until release, for up to 20 seconds, and then fails as hung.
  Dispatch d;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  d.bodies.copy_text = [released](const std::string&, const std::string&) -> Status {
    if (released.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return fail("hung");
    return {};
  };
  // Uses the real lane from default_command_bodies, so the copies actually wait on other threads
  // instead of inline.
  d.bodies.run_clipboard_work = default_command_bodies(std::make_shared<clipboard::CaptureFlags>()).run_clipboard_work;

  constexpr int kCopies = 6;  // more than the pool's four threads
  // Atomic because the replies arrive on the lane's threads.
  std::atomic<int> answered{0};
  std::atomic<int> succeeded{0};
  for (int i = 0; i < kCopies; ++i) {
    shell::Invocation copy{.command = "copy_to_clipboard",
                           .args = json::parse(R"({"content":"a","contentType":"text"})"),
                           .reply =
                               [&](Result<json> answer) {
                                 if (answer) ++succeeded;
                                 ++answered;
                               },
                           .app = d.app};
    ASSERT_TRUE(dispatch_command(copy, d.bodies));
  }
  // None of the six copies was spawned on the worker pool.
  EXPECT_EQ(d.app->spawned, 0) << "copies went to the worker pool";

  // The pool still serves everything else at once.
  ASSERT_TRUE(d.run("hide_window", json::object()));
  // hide_window still goes to the pool while every copy is blocked.
  EXPECT_EQ(d.app->spawned, 1);
  // Its answer is already present when run returns, while the copies are still waiting.
  EXPECT_TRUE(d.recorded.answer.has_value());

  // Releasing lets every waiting copy finish. The loop below polls every 5 ms with a 20-second
  // deadline.
  release.set_value();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answered.load() < kCopies) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: the copies were not answered";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Every copy succeeded, so none reached the 20-second timeout.
  EXPECT_EQ(succeeded.load(), kCopies);
}

}  // namespace
}  // namespace orvane::app
