// What `orvane --help` and `orvane help COMMAND` print.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::cli {

extern const std::string_view kUsage;

// The longer text for one subcommand; nothing for an unknown name.
std::optional<std::string_view> command_help(std::string_view command);

}  // namespace orvane::cli
