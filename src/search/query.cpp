#include "search/query.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/utf8.h"
#include "search/folding.h"

namespace orvane::search {

std::u32string to_code_points(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const auto sequence = base::utf8_sequence_at(utf8, at);
    if (sequence.complete) {
      UChar32 c;
      int32_t i = 0;
      U8_NEXT_UNSAFE(utf8.data() + at, i, c);
      out.push_back(static_cast<char32_t>(c));
    } else {
      out.push_back(U'\uFFFD');
    }
    at += sequence.length;
  }
  return out;
}

Query parse_query(std::string_view typed) {
  Query query{.raw = std::string(typed)};
  const std::string folded = fold_case(typed);
  size_t at = 0, word_start = std::string::npos;
  const auto end_word = [&](size_t end) {
    if (word_start == std::string::npos) return;
    QueryWord word{.folded = folded.substr(word_start, end - word_start)};
    word.code_points = to_code_points(word.folded);
    word.typo_allowed = word.code_points.size() >= kTypoMinLetters;
    query.words.push_back(std::move(word));
    word_start = std::string::npos;
  };
  while (at < folded.size()) {
    const auto sequence = base::utf8_sequence_at(folded, at);
    bool blank = false;
    if (sequence.complete) {
      UChar32 c;
      int32_t i = 0;
      U8_NEXT_UNSAFE(folded.data() + at, i, c);
      blank = u_isUWhiteSpace(c);
    }
    if (blank) {
      end_word(at);
    } else if (word_start == std::string::npos) {
      word_start = at;
    }
    at += sequence.length;
  }
  end_word(folded.size());
  return query;
}

}  // namespace orvane::search
