// Text from outside (other programs' clipboard contents, any client's rows in
// the history file) cannot be trusted to be UTF-8; the page and the JSON
// writer both need it to be. Pure functions, safe on any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::base {

// The sequence starting at byte `at` of `text`: how many bytes it spans and
// whether they make a complete, well-formed character (Unicode's table of
// well-formed byte sequences: no overlongs, no surrogates, nothing above
// U+10FFFF). An ill-formed sequence spans its maximal subpart, at least one
// byte, so a broken sequence never swallows the valid character after it.
struct Utf8Sequence {
  size_t length = 0;
  bool complete = false;
};
Utf8Sequence utf8_sequence_at(std::string_view text, size_t at);

bool is_valid_utf8(std::string_view text);

// The text unchanged when it is valid UTF-8; otherwise each maximal invalid
// subpart replaced by one U+FFFD, the practice the Unicode standard
// recommends and browsers follow, so the result matches what other programs
// show for the same bytes.
std::string to_valid_utf8(std::string_view text);

// The first `max_code_points` code points of valid UTF-8 `text` when it has
// more than that; nothing when it has that many or fewer. Only the prefix is
// scanned, so a long text costs no more than a short one.
std::optional<std::string> code_point_prefix_if_longer(std::string_view text, size_t max_code_points);

}  // namespace orvane::base
