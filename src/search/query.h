// A search as typed, taken apart once per statement: the whole text (for the
// substring group) and its words, case-folded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/substring.h"

namespace orvane::search {

// Query words of this many letters (code points) or more also match a word
// of the entry one edit away.
inline constexpr size_t kTypoMinLetters = 5;

struct QueryWord {
  std::string folded;
  std::u32string code_points;  // of `folded`, for the edit distance
  bool typo_allowed = false;
  bool ascii = false;  // of `folded`: a word that is not cannot occur in ASCII text
  // A word one edit away holds at least one of these whole (the word's
  // first n/2 characters, or those after the next one): a quick test before
  // the text is taken apart into words.
  std::string left_part;
  std::string right_part;
  bool left_ascii = false, right_ascii = false;
  // The same, prepared for the search.
  Needle exact{""};
  Needle left{""};
  Needle right{""};
};

struct Query {
  std::string raw;  // as typed, untrimmed: the substring group's needle
  Needle whole{""};
  std::vector<QueryWord> words;
  // One ASCII word typed without blanks: in an ASCII text, the word is found
  // exactly when the whole query is, so it need not be looked for twice.
  bool whole_is_the_word = false;
  // Every word is ASCII (after folding): a text whose other characters fold
  // apart from ASCII is then searched without folding it.
  bool words_ascii = false;
  bool empty() const { return words.empty(); }
};

// Words are split at Unicode white space; "%" and "_" are ordinary characters.
Query parse_query(std::string_view typed);

std::u32string to_code_points(std::string_view utf8);

}  // namespace orvane::search
