// Which shell commands the page may call.
#pragma once

#include <string_view>

namespace orvane::app {

// True when the page may call this shell command ("plugin:sql|load"). The
// application's own commands are not subject to this table.
bool is_permitted(std::string_view command);

}  // namespace orvane::app
