// The fast substring test under every search: the query as one substring,
// and each folded word in an entry's text.
#pragma once

#include <string_view>

namespace orvane::search {

// True when `needle` occurs in `haystack`, ASCII letters compared without
// regard to case and every other byte exactly: LIKE '%needle%' without its
// wildcards, so a search for "100%" or "a_b" finds those characters. Runs
// at memchr speed, which is what keeps a search over thousands of long texts
// within a few milliseconds.
bool contains_text(std::string_view haystack, std::string_view needle);

}  // namespace orvane::search
