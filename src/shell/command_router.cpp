/*
 * Answers each page invocation through its reply in one of three ways: at once with an error, by
 * handing it to the dispatcher, or for "plugin:" commands on the spawn function.
 */
#include "shell/command_router.h"

#include <exception>
#include <optional>
#include <string>

#include "base/plugin_command.h"

namespace orvane::shell {

CommandRouter::CommandRouter(std::vector<Plugin> plugins, CommandDispatcher dispatcher,
                             std::function<bool(std::string_view)> is_permitted, Spawn spawn)
    : plugins_(std::move(plugins)),
      dispatcher_(std::move(dispatcher)),
      is_permitted_(std::move(is_permitted)),
      spawn_(std::move(spawn)) {}

void CommandRouter::route(Invocation invocation) const {
  // Rejected before any routing, so the dispatcher and plugins only ever see objects.
  if (!invocation.args.is_object()) {
    invocation.reply(fail("invalid args for command " + invocation.command + ": expected an object"));
    return;
  }
  if (invocation.command.starts_with("plugin:")) {
    route_plugin(invocation);
    return;
  }
  // If the dispatcher is unset or returns false, the command falls through to "not found". If it
  // returns true, it owns the reply.
  if (dispatcher_ && dispatcher_(invocation)) return;
  invocation.reply(fail("command " + invocation.command + " not found"));
}

void CommandRouter::route_plugin(Invocation& invocation) const {
  const std::string& name = invocation.command;
  const std::optional<base::PluginCommand> parsed = base::parse_plugin_command(name);
  // The permission test gets the full name, e.g. "plugin:sql|load", and runs only after it parses.
  if (!parsed || !is_permitted_ || !is_permitted_(name)) {
    invocation.reply(fail(name + " not allowed"));
    return;
  }
  const Plugin* plugin = nullptr;
  // There is no break, so when two plugins share a name the last one wins.
  for (const Plugin& candidate : plugins_) {
    if (candidate.name == parsed->facility) plugin = &candidate;
  }
  if (plugin == nullptr || !plugin->handle) {
    invocation.reply(fail(name + " is not available in this version of Orvane"));
    return;
  }
  // The task keeps a pointer into plugins_, so the router must outlive it. The args and reply are
  // moved out, leaving the invocation spent.
  spawn_([plugin, command = std::string(parsed->command), args = std::move(invocation.args),
          reply = std::move(invocation.reply)] {
    Result<Json> answer = fail("internal error");
    // Any throw becomes a failure, so the reply below is always called once.
    try {
      answer = plugin->handle(command, args);
    } catch (const std::exception& e) {
      answer = fail(std::string("internal error: ") + e.what());
    } catch (...) {
      answer = fail("internal error");
    }
    reply(std::move(answer));
  });
}

}  // namespace orvane::shell
