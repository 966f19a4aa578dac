/*
 * Tests CommandRouter by building a fresh router for each call. Its app dispatcher claims only
 * "known", its permission predicate allows two plugin commands, and its task runner runs each task
 * at once, so any reply has already landed in Routed when route returns. The tests check dispatch
 * to the app, the exact error text of each refusal, what a plugin handler receives, and how a
 * throwing handler is answered.
 */
#include "shell/command_router.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/fake_shell.h"

namespace orvane::shell {
namespace {

// The answer stays empty if the router never calls reply. dispatched counts only the calls the app
// dispatcher claimed.
struct Routed {
  std::optional<Result<Json>> answer;
  int dispatched = 0;
};

// The constructor takes the plugins, the app dispatcher (true means it claimed the command), the
// permission predicate and the task runner. Plugins default to none, so a permitted plugin command
// finds no plugin unless the caller passes one.
Routed route(const std::string& command, Json args, std::vector<Plugin> plugins = {}) {
  Routed routed;
  CommandRouter router(
      std::move(plugins),
      [&routed](Invocation& invocation) {
        // Returning false declines the command, which the router is expected to answer as "command
        // <name> not found".
        if (invocation.command != "known") return false;
        ++routed.dispatched;
        invocation.reply(Json("done"));
        return true;
      },
      [](std::string_view name) { return name == "plugin:sql|select" || name == "plugin:opener|open_url"; },
      [](std::function<void()> task) { task(); });
  router.route(Invocation{.command = command,
                          .args = std::move(args),
                          .reply = [&routed](Result<Json> answer) { routed.answer = std::move(answer); },
                          .app = std::make_shared<test_support::FakeApp>()});
  return routed;
}

// Folds the three outcomes into one comparable string: "<no answer>" when reply never ran, "<ok>"
// on success, otherwise the error text.
std::string error_of(const Routed& routed) {
  if (!routed.answer) return "<no answer>";
  return routed.answer->has_value() ? "<ok>" : routed.answer->error();
}

TEST(CommandRouter, AppCommandsGoToTheDispatcher) {
  auto routed = route("known", Json::object());
  EXPECT_EQ(routed.dispatched, 1);
  EXPECT_EQ(routed.answer->value(), "done");
}

TEST(CommandRouter, EveryRefusalIsAnsweredOnce) {
  EXPECT_EQ(error_of(route("unknown", Json::object())), "command unknown not found");
  // The command is known, but an array is refused because the arguments must be an object.
  EXPECT_EQ(error_of(route("known", Json::array())), "invalid args for command known: expected an object");
  EXPECT_EQ(error_of(route("plugin:sql|drop", Json::object())), "plugin:sql|drop not allowed");
  // A plugin listed with a null handle counts as absent, even though its command passes the
  // permission check.
  EXPECT_EQ(error_of(route("plugin:opener|open_url", Json::object(), {{.name = "opener", .handle = nullptr}})),
            "plugin:opener|open_url is not available in this version of Orvane");
}

TEST(CommandRouter, PluginsGetTheirCommandAndArguments) {
  std::string seen;
  // The handler gets only the part after "|" ("select") and the arguments unchanged, so seen
  // becomes select:{"db":"x"}.
  Plugin sql{.name = "sql", .handle = [&seen](std::string_view command, const Json& args) -> Result<Json> {
               seen = std::string(command) + ":" + args.dump();
               return Json::array({1, 2});
             }};
  auto routed = route("plugin:sql|select", Json{{"db", "x"}}, {sql});
  EXPECT_EQ(seen, R"(select:{"db":"x"})");
  EXPECT_EQ(routed.answer->value(), Json::array({1, 2}));
}

TEST(CommandRouter, APluginThatThrowsIsAnsweredWithAnError) {
  Plugin sql{.name = "sql",
             .handle = [](std::string_view, const Json&) -> Result<Json> { throw std::runtime_error("exploded"); }};
  // The exception's message is kept but prefixed with "internal error: ".
  EXPECT_EQ(error_of(route("plugin:sql|select", Json::object(), {sql})), "internal error: exploded");
}

}  // namespace
}  // namespace orvane::shell
