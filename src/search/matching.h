// Whether and how well an entry's text matches a search, and where.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/query.h"

namespace orvane::search {

// Groups in the order the results are listed; NoMatch is left out.
enum class MatchGroup : int {
  NoMatch = 0,
  WholeQuery = 1,  // the query as typed, as one substring (ASCII letters in any case)
  AllWords = 2,    // every word, in any order, with full case folding
  WithTypos = 3,   // every word, some of 5+ letters one edit away from a word of the entry
};

MatchGroup match_group(std::string_view text, const Query& query);

// A half-open range of bytes in the entry's text.
struct ByteRange {
  size_t begin = 0;
  size_t end = 0;
};

// What to highlight: the whole query where the text holds it, else each
// word (or, for a word with no exact occurrence, the words one edit away).
// Sorted, overlaps merged. Every range is there when `reach` is npos;
// otherwise the first and those beginning within `reach` bytes of it at
// least (all an excerpt shows), and looking ends sooner.
std::vector<ByteRange> match_ranges(std::string_view text, const Query& query, size_t reach = std::string_view::npos);

// True when the two differ by at most one insert, delete, substitution or
// swap of two neighbouring characters.
bool within_one_edit(std::u32string_view a, std::u32string_view b);

// The same for a folded ASCII word and an ASCII token as stored (its
// letters fold here), byte by byte: the typo pass meets such a pair at most
// places it looks at, and converting both to code points cost more than
// comparing them.
bool ascii_within_one_edit(std::string_view folded_word, std::string_view token);

}  // namespace orvane::search
