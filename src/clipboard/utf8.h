// The clipboard is filled by other programs, so its text cannot be trusted to
// be UTF-8; the page and the JSON writer both need it to be.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::clipboard {

// The text unchanged when it is valid UTF-8; otherwise each maximal invalid
// subsequence replaced by U+FFFD (the usual decoder practice, so the result
// matches what other programs show for the same bytes).
std::string to_valid_utf8(std::string text);

bool is_valid_utf8(std::string_view text);

// The first `max_code_points` code points of valid UTF-8 `text` when it has
// more than that; nothing when it has that many or fewer. Only the prefix is
// scanned, so a long text costs no more than a short one.
std::optional<std::string> code_point_prefix_if_longer(std::string_view text, size_t max_code_points);

}  // namespace orvane::clipboard
