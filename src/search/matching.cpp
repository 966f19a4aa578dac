#include "search/matching.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "search/folding.h"
#include "search/substring.h"

namespace orvane::search {
namespace {

// Letters and digits make words; every byte of a non-ASCII character counts
// as a letter (most are, in text), which keeps the walk to a byte table.
bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// Calls found(begin, end) for the words of `text` (folded, or ASCII as
// stored) one edit away from `word`, until it returns false. A word one edit
// away holds the word's left or right part whole, so only the words around
// the places where a part occurs are looked at: the scan runs at the
// substring search's speed rather than word by word.
template <typename Found>
void words_one_edit_away(std::string_view text, const QueryWord& word, Found&& found) {
  const size_t n = word.code_points.size();
  std::u32string scratch;
  size_t last_begin = std::string_view::npos;
  for (const Needle* part : {&word.left, &word.right}) {
    size_t at = part->find(text);
    while (at != std::string_view::npos) {
      size_t begin = at, end = at;
      while (begin > 0 && is_word_byte(static_cast<unsigned char>(text[begin - 1]))) --begin;
      while (end < text.size() && is_word_byte(static_cast<unsigned char>(text[end]))) ++end;
      end = std::max(end, at + part->size());
      const size_t bytes = end - begin;
      const std::string_view token = text.substr(begin, bytes);
      // Characters are at least one byte and at most four.
      const bool fits = bytes + 1 >= n && bytes <= 4 * (n + 1);
      const bool ascii = fits && is_ascii(token);
      if (begin != last_begin && fits && (!ascii || bytes <= n + 1)) {
        last_begin = begin;
        if (ascii) {
          // An ASCII text may be as stored (not folded): letters fold here.
          scratch.resize(bytes);
          for (size_t i = 0; i < bytes; ++i) {
            const auto c = static_cast<unsigned char>(token[i]);
            scratch[i] = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
          }
        } else {
          scratch = to_code_points(token);
        }
        if (within_one_edit(word.code_points, scratch) && !found(begin, end)) return;
      }
      at = part->find(text, std::max(end, at + 1));
    }
  }
}

bool has_word_one_edit_away(std::string_view text, const QueryWord& word) {
  bool any = false;
  words_one_edit_away(text, word, [&](size_t, size_t) {
    any = true;
    return false;
  });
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

namespace {
bool equal_tail(std::u32string_view a, size_t from_a, std::u32string_view b, size_t from_b) {
  return a.substr(from_a) == b.substr(from_b);
}
}  // namespace

bool within_one_edit(std::u32string_view a, std::u32string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;  // equal, or b has one more at the end
  if (a.size() == b.size()) {
    if (equal_tail(a, i + 1, b, i + 1)) return true;                                                    // substitution
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && equal_tail(a, i + 2, b, i + 2);  // swap
  }
  return equal_tail(a, i, b, i + 1);  // b has one more
}

MatchGroup match_group(std::string_view text, const Query& query) {
  // Blanks alone (the command line passes them on) match as today: as typed.
  if (query.whole.in(text)) return MatchGroup::WholeQuery;
  if (query.empty()) return MatchGroup::NoMatch;
  // ASCII text (most of it) is searched as it is: contains_text already
  // compares ASCII letters without case, and a folded query word holding
  // anything else cannot occur in it.
  std::string folded_storage;
  std::string_view folded = text;
  const bool ascii = is_ascii(text);
  if (!ascii) {
    folded_storage = fold_case(text);
    folded = folded_storage;
  }
  std::vector<const QueryWord*> missing;
  for (const QueryWord& word : query.words) {
    const bool looked_for = ascii && query.whole_is_the_word;
    if (!looked_for && word.exact.in(folded)) continue;
    if (!word.typo_allowed) return MatchGroup::NoMatch;
    missing.push_back(&word);
  }
  if (missing.empty()) return MatchGroup::AllWords;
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
        words_one_edit_away(folded.text, word, [&](size_t begin, size_t end) {
          folded_ranges.push_back({begin, end});
          return true;
        });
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
