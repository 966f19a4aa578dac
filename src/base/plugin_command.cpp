/*
 * Splits a "plugin:" name at its first '|'; "plugin:sql|load" gives "sql" and "load", both viewing
 * the given name.
 */
#include "base/plugin_command.h"

namespace orvane::base {

std::optional<PluginCommand> parse_plugin_command(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const auto bar = name.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return PluginCommand{.facility = name.substr(0, bar), .command = name.substr(bar + 1)};
}

}  // namespace orvane::base
