// A search as typed, taken apart once per statement: the whole text (for the
// substring group) and its words, case-folded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::search {

// Query words of this many letters (code points) or more also match a word
// of the entry one edit away.
inline constexpr size_t kTypoMinLetters = 5;

struct QueryWord {
  std::string folded;
  std::u32string code_points;  // of `folded`, for the edit distance
  bool typo_allowed = false;
};

struct Query {
  std::string raw;  // as typed, untrimmed: the substring group's needle
  std::vector<QueryWord> words;
  bool empty() const { return words.empty(); }
};

// Words are split at Unicode white space; "%" and "_" are ordinary characters.
Query parse_query(std::string_view typed);

std::u32string to_code_points(std::string_view utf8);

}  // namespace orvane::search
