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

// A query word cut around one of its characters, a: a word one edit away
// begins with the first a characters (the left half) or ends with those
// after the next one (the right half), since an edit spans at most two
// neighbouring characters. A quick test before a text is taken apart.
struct Halves {
  std::string left_part;
  std::string right_part;
  bool left_ascii = false, right_ascii = false;
  // The same, prepared for the search.
  Needle left{""};
  Needle right{""};
};

struct QueryWord {
  std::string folded;
  std::u32string code_points;  // of `folded`, for the edit distance
  bool typo_allowed = false;
  bool ascii = false;  // of `folded`: a word that is not cannot occur in ASCII text
  Needle exact{""};
  // Cuts around the middle character (n/2, first) and around the ones
  // either side of it, where each half keeps two characters or more: a half
  // that begins or ends many words of a history ("le" of "needle", "config"
  // of "configuartion") stops the typo pass's walk at each, where another
  // cut may not. `cut_choice` chooses.
  std::vector<Halves> cuts;
  // Which cut the typo pass walks with: the one that stopped least often in
  // the first texts it met. Every cut finds the same words; only the time
  // differs. Kept with the query, which one statement uses on one thread.
  struct CutChoice {
    unsigned texts_sampled = 0;
    std::vector<size_t> places;  // per cut, while sampling
    bool made = false;
    size_t chosen = 0;  // into `cuts`
  };
  mutable CutChoice cut_choice;
};

struct Query {
  std::string raw;  // as typed, untrimmed: the substring group's needle
  Needle whole{""};
  // The whole query as marked: trimmed of blanks and folded.
  Needle marked{""};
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
