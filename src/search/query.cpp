/*
 * Turns a typed search into a Query once per statement: the whole text is case-folded, split into
 * words at Unicode white space, and each word gets its substring needle, its code points and, for
 * words of kTypoMinLetters letters or more, the cuts the typo pass walks with. to_code_points
 * decodes UTF-8 for the edit distance, and cut_around maps a code-point index to byte offsets so
 * that no half splits a character.
 */
#include "search/query.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/utf8.h"
#include "search/folding.h"

namespace orvane::search {

std::u32string to_code_points(std::string_view utf8) {
  std::u32string out;
  // A text never has more code points than bytes, so one reservation is enough.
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
      // An incomplete sequence becomes one replacement character, and the walk skips its length.
      out.push_back(U'\uFFFD');
    }
    at += sequence.length;
  }
  return out;
}

namespace {

// A half of one character stops the walk at every word beginning or ending
// with it: never chosen.
constexpr size_t kShortestHalf = 2;

// The halves of `folded` around its character `a` (code points).
Halves cut_around(const std::string& folded, size_t a) {
  // Walks a + 1 characters, taking the byte offsets before and after character a; for "needle"
  // with a = 3 the halves are "nee" and "le".
  size_t byte = 0, left_end = 0, right_begin = 0;
  for (size_t i = 0; i <= a; ++i) {
    if (i == a) left_end = byte;
    byte += base::utf8_sequence_at(folded, byte).length;
    if (i == a) right_begin = byte;
  }
  Halves halves{.left_part = folded.substr(0, left_end), .right_part = folded.substr(right_begin)};
  halves.left_ascii = is_ascii(halves.left_part);
  halves.right_ascii = is_ascii(halves.right_part);
  halves.left = Needle(halves.left_part);
  halves.right = Needle(halves.right_part);
  return halves;
}

}  // namespace

Query parse_query(std::string_view typed) {
  Query query{.raw = std::string(typed)};
  const std::string folded = fold_case(typed);
  size_t at = 0, word_start = std::string::npos;
  const auto end_word = [&](size_t end) {
    // With no word open, nothing is added, so runs of blanks never make empty words.
    if (word_start == std::string::npos) return;
    QueryWord word{.folded = folded.substr(word_start, end - word_start)};
    word.code_points = to_code_points(word.folded);
    word.typo_allowed = word.code_points.size() >= kTypoMinLetters;
    if (word.typo_allowed) {
      const size_t n = word.code_points.size();
      word.cuts.push_back(cut_around(word.folded, n / 2));
      // For n = 5 only the cut at 2 is kept (a = 1 and a = 3 leave a half of one character); for n
      // = 6 the cuts are 3 and 2. n / 2 - 1 cannot underflow, since n is at least 5.
      for (const size_t a : {n / 2 - 1, n / 2 + 1}) {
        if (a >= kShortestHalf && n - a - 1 >= kShortestHalf) word.cuts.push_back(cut_around(word.folded, a));
      }
    }
    word.ascii = is_ascii(word.folded);
    word.exact = Needle(word.folded);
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
      // Bytes that do not decode count as part of a word.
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
  query.whole = Needle(query.raw);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Only ASCII blanks are trimmed here, unlike the split into words above.
  std::string_view trimmed = typed;
  while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
  query.marked = Needle(fold_case(trimmed));
  // The folded query equals its only word only when it holds no blank at all.
  query.whole_is_the_word = query.words.size() == 1 && is_ascii(query.raw) && folded == query.words[0].folded;
  query.words_ascii = std::ranges::all_of(query.words, [](const QueryWord& word) { return word.ascii; });
  return query;
}

}  // namespace orvane::search
