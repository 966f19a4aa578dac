// What a list row shows of a long entry during a search: the part around the
// first match, with the matches marked, in the page's string units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/matching.h"

namespace orvane::search {

// Offsets in UTF-16 code units, as a JavaScript string counts them.
using Utf16Range = std::pair<size_t, size_t>;

struct Excerpt {
  std::string text;  // valid UTF-8; "…" before and after where cut
  std::vector<Utf16Range> marks;
};

// Characters kept before the first match when the text is cut there.
inline constexpr size_t kExcerptLeadCodePoints = 24;
// Characters an excerpt holds at most (a row shows one line of it).
inline constexpr size_t kExcerptCodePoints = 240;
// Bytes after its first match that an excerpt may show at most: it starts
// at or before that match and holds characters of four bytes at most.
inline constexpr size_t kExcerptReachBytes = 4 * kExcerptCodePoints;

// Line breaks and tabs become spaces: a row is one line.
Excerpt make_excerpt(std::string_view text, const std::vector<ByteRange>& ranges);

// The ranges over the whole text, in UTF-16 units (for the preview card).
std::vector<Utf16Range> utf16_ranges(std::string_view text, const std::vector<ByteRange>& ranges);

}  // namespace orvane::search
