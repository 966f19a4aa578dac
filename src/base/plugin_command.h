// The names of the shell's own facilities' commands, as the page sends them:
// "plugin:<facility>|<command>" (for example "plugin:sql|load"). Pure.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::base {

struct PluginCommand {
  std::string_view facility;
  std::string_view command;
};

// The two parts of a facility command; nothing when `name` does not start
// with "plugin:" or has no '|'. The parts view `name`.
std::optional<PluginCommand> parse_plugin_command(std::string_view name);

}  // namespace orvane::base
