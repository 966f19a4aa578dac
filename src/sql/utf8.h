// Text read back from SQLite is not guaranteed to be UTF-8 (any client may
// store arbitrary bytes as TEXT), but JSON strings must be.
#pragma once

#include <string>
#include <string_view>

namespace orvane::sql {

bool is_valid_utf8(std::string_view text);

// `text` with every invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace orvane::sql
