#include "search/matching.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "search/folding.h"
#include "search/substring.h"

namespace orvane::search {
namespace {

bool is_ascii_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Calls visit(begin, end, code_points_or_empty, ascii) for every word (a run
// of letters and digits) of the folded text.
template <typename Visit>
void for_each_word(std::string_view folded, Visit&& visit) {
  size_t at = 0;
  while (at < folded.size()) {
    // Skip what is not part of a word.
    size_t start = at;
    bool ascii = true;
    while (at < folded.size()) {
      const auto byte = static_cast<unsigned char>(folded[at]);
      if (byte < 0x80) {
        if (!is_ascii_word_byte(byte)) break;
        ++at;
        continue;
      }
      const auto sequence = base::utf8_sequence_at(folded, at);
      if (!sequence.complete) break;
      UChar32 c;
      int32_t i = 0;
      U8_NEXT_UNSAFE(folded.data() + at, i, c);
      if (!u_isalnum(c) && !u_getCombiningClass(c)) break;
      ascii = false;
      at += sequence.length;
    }
    if (at > start) visit(start, at, ascii);
    if (at == start) at += std::max<size_t>(1, base::utf8_sequence_at(folded, at).length);
  }
}

bool equal_tail(std::u32string_view a, size_t from_a, std::u32string_view b, size_t from_b) {
  return a.substr(from_a) == b.substr(from_b);
}

// The entry's words that are one edit from `word`, as folded byte ranges.
template <typename Found>
void words_one_edit_away(std::string_view folded, const QueryWord& word, Found&& found) {
  const size_t n = word.code_points.size();
  std::u32string scratch;
  for_each_word(folded, [&](size_t begin, size_t end, bool ascii) {
    const size_t bytes = end - begin;
    if (ascii) {
      if (bytes + 1 < n || bytes > n + 1) return;
      scratch.assign(folded.begin() + static_cast<ptrdiff_t>(begin), folded.begin() + static_cast<ptrdiff_t>(end));
    } else {
      if (bytes + 1 < n || bytes > 4 * (n + 1)) return;
      scratch = to_code_points(folded.substr(begin, bytes));
    }
    if (within_one_edit(word.code_points, scratch)) found(begin, end);
  });
}

bool has_word_one_edit_away(std::string_view folded, const QueryWord& word) {
  bool any = false;
  // A word list is short; stopping early is not worth a second walker.
  words_one_edit_away(folded, word, [&](size_t, size_t) { any = true; });
  return any;
}

void add_occurrences(std::string_view folded, std::string_view needle, std::vector<ByteRange>& out) {
  if (needle.empty()) return;
  for (size_t at = folded.find(needle); at != std::string_view::npos; at = folded.find(needle, at + needle.size())) {
    out.push_back({at, at + needle.size()});
  }
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool within_one_edit(std::u32string_view a, std::u32string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;  // equal, or b has one more at the end
  if (a.size() == b.size()) {
    if (equal_tail(a, i + 1, b, i + 1)) return true;  // substitution
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && equal_tail(a, i + 2, b, i + 2);  // swap
  }
  return equal_tail(a, i, b, i + 1);  // b has one more
}

MatchGroup match_group(std::string_view text, const Query& query) {
  if (query.empty()) return MatchGroup::NoMatch;
  if (contains_text(text, query.raw)) return MatchGroup::WholeQuery;
  // ASCII text (most of it) is searched as it is: contains_text already
  // compares ASCII letters without case, and a folded query word holding
  // anything else cannot occur in it.
  std::string folded_storage;
  std::string_view folded = text;
  if (!is_ascii(text)) {
    folded_storage = fold_case(text);
    folded = folded_storage;
  }
  std::vector<const QueryWord*> missing;
  for (const QueryWord& word : query.words) {
    if (contains_text(folded, word.folded)) continue;
    if (!word.typo_allowed) return MatchGroup::NoMatch;
    missing.push_back(&word);
  }
  if (missing.empty()) return MatchGroup::AllWords;
  if (is_ascii(text) && folded_storage.empty()) {
    // contains_text folded ASCII for us; the word walk needs it folded.
    folded_storage = fold_case(text);
    folded = folded_storage;
  }
  for (const QueryWord* word : missing) {
    if (!has_word_one_edit_away(folded, *word)) return MatchGroup::NoMatch;
  }
  return MatchGroup::WithTypos;
}

std::vector<ByteRange> match_ranges(std::string_view text, const Query& query) {
  std::vector<ByteRange> folded_ranges;
  if (query.empty()) return {};
  const FoldedText folded = fold_with_origins(text);
  const std::string whole = fold_case(trim_blanks(query.raw));
  add_occurrences(folded.text, whole, folded_ranges);
  if (folded_ranges.empty()) {
    for (const QueryWord& word : query.words) {
      const size_t before = folded_ranges.size();
      add_occurrences(folded.text, word.folded, folded_ranges);
      if (folded_ranges.size() == before && word.typo_allowed) {
        words_one_edit_away(folded.text, word,
                            [&](size_t begin, size_t end) { folded_ranges.push_back({begin, end}); });
      }
    }
  }
  // Back to the original's bytes; a range that ends inside one character's
  // folding (the first "s" of "ß") takes in the whole character.
  std::vector<ByteRange> ranges;
  for (const ByteRange& r : folded_ranges) {
    const size_t begin = folded.origin[r.begin];
    size_t end_at = r.end;
    while (end_at < folded.text.size() && folded.origin[end_at] == folded.origin[end_at - 1]) ++end_at;
    ranges.push_back({begin, folded.origin[end_at]});
  }
  std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::vector<ByteRange> merged;
  for (const ByteRange& r : ranges) {
    if (!merged.empty() && r.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, r.end);
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

}  // namespace orvane::search
