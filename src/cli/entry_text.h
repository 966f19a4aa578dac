// How an entry reads on one line of `orvane list`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::cli {

// The text on one line: backslash, line feed, carriage return, tab and the
// other control characters written as visible escapes (\\ \n \r \t \xHH),
// so a launcher shows one row per entry and nothing is ambiguous.
std::string one_line(std::string_view text);

// Width and height from the start of an image's base64 PNG (its first 32
// characters or more); nothing when that is not a PNG header.
std::optional<std::pair<uint32_t, uint32_t>> png_size_from_base64(std::string_view head);

}  // namespace orvane::cli
