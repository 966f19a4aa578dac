#include "search/matching.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "search/folding.h"
#include "search/substring.h"

namespace orvane::search {
namespace {

// The most a thread keeps of its folding buffer between rows.
constexpr size_t kKeptFoldingBytes = 1 << 20;

// Letters and digits make words; every byte of a non-ASCII character counts
// as a letter (most are, in text), which keeps the walk to a byte table.
bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// The word of `text` around `at`, where `part_bytes` of one half of a query
// word occur (a half may hold bytes that are not letters).
ByteRange word_around(std::string_view text, size_t at, size_t part_bytes) {
  size_t begin = at, end = at;
  while (begin > 0 && is_word_byte(static_cast<unsigned char>(text[begin - 1]))) --begin;
  while (end < text.size() && is_word_byte(static_cast<unsigned char>(text[end]))) ++end;
  return {begin, std::max(end, at + part_bytes)};
}

bool one_edit_away(std::string_view token, const QueryWord& word) {
  // Reused by every row this thread ranks: no allocation per word looked at.
  thread_local std::u32string scratch;
  const size_t n = word.code_points.size();
  const size_t bytes = token.size();
  // Characters are at least one byte and at most four.
  if (bytes + 1 < n || bytes > 4 * (n + 1)) return false;
  if (is_ascii(token)) {
    if (bytes > n + 1) return false;
    if (word.ascii) return ascii_within_one_edit(word.folded, token);
    // An ASCII text may be as stored (not folded): letters fold here.
    scratch.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) {
      const auto c = static_cast<unsigned char>(token[i]);
      scratch[i] = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    }
  } else {
    // A text searched without folding (see match_group) keeps its ASCII
    // capitals: they fold here.
    scratch = to_code_points(token);
    for (char32_t& c : scratch) c = c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
  }
  return within_one_edit(word.code_points, scratch);
}

// Calls found(begin, end) for the words of `text` (folded, or ASCII as
// stored) one edit away from `word`, until it returns false. A word one edit
// away holds the word's left or right part whole, so only the words around
// the places where a part occurs are looked at: the scan runs at the
// substring search's speed rather than word by word.
template <typename Found>
void words_one_edit_away(std::string_view text, const QueryWord& word, Found&& found) {
  size_t last_begin = std::string_view::npos;
  for (const Needle* part : {&word.cuts.front().left, &word.cuts.front().right}) {
    size_t at = part->find(text);
    while (at != std::string_view::npos) {
      const ByteRange around = word_around(text, at, part->size());
      if (around.begin != last_begin) {
        last_begin = around.begin;
        if (one_edit_away(text.substr(around.begin, around.end - around.begin), word) &&
            !found(around.begin, around.end)) {
          return;
        }
      }
      at = part->find(text, std::max(around.end, at + 1));
    }
  }
}

enum class WordFound { No, OneEditAway, Exactly };

bool all_word_bytes(std::string_view part) {
  return std::ranges::all_of(part, [](char c) { return is_word_byte(static_cast<unsigned char>(c)); });
}

// A word one edit away begins with the left half or ends with the right one
// (the edit lies after the one or before the other), so a half in the
// middle of a word needs no closer look: the walk skips those where it can,
// the left half only once the word itself is not looked for. Halves holding
// other bytes than letters make words of their own shape: those are always
// looked at.
NeedlePair halves_walk(const Halves& halves, bool exact_possible) {
  const bool left_plain = all_word_bytes(halves.left_part), right_plain = all_word_bytes(halves.right_part);
  return NeedlePair(halves.left, !exact_possible && left_plain ? Edge::NoLetterBefore : Edge::Anywhere, halves.right,
                    right_plain ? Edge::NoLetterAfter : Edge::Anywhere);
}

// How many texts the cuts of a word are tried on before one is chosen,
// and how much of each text.
constexpr unsigned kCutSampleTexts = 8;
constexpr size_t kCutSampleBytes = 64 * 1024;

size_t places_in(std::string_view text, const Halves& halves, bool exact_possible) {
  const NeedlePair walk = halves_walk(halves, exact_possible);
  size_t places = 0;
  unsigned which = 0;
  for (size_t at = walk.find(text, 0, &which); at != std::string_view::npos; at = walk.find(text, at + 1, &which)) {
    ++places;
  }
  return places;
}

// The cut the typo pass walks `text` with. Until the choice is made, every
// cut's places in the start of the text are counted; the cut with fewest in
// the first texts is kept for the rest of the statement (the middle one,
// first, on a tie).
const Halves& cut_for(std::string_view text, const QueryWord& word, bool exact_possible) {
  QueryWord::CutChoice& choice = word.cut_choice;
  if (!choice.made && word.cuts.size() > 1) {
    const std::string_view start = text.substr(0, kCutSampleBytes);
    choice.places.resize(word.cuts.size());
    for (size_t i = 0; i < word.cuts.size(); ++i) choice.places[i] += places_in(start, word.cuts[i], exact_possible);
    if (++choice.texts_sampled == kCutSampleTexts) {
      choice.made = true;
      choice.chosen = static_cast<size_t>(std::ranges::min_element(choice.places) - choice.places.begin());
    }
  }
  return word.cuts[choice.chosen];
}

// Looks for a word of five letters or more, exactly and one edit away, in
// one walk over the places where either half of it occurs: a word one edit
// away holds one half whole, and every occurrence of the word begins with
// its left half. The words around those places are looked at only once the
// word itself is known to be missing (`exact_possible` false from the
// start when the caller knows), so a text that holds the word costs no more
// than a find. `text` is folded, or ASCII as stored.
WordFound find_word(std::string_view text, const QueryWord& word, bool text_ascii, bool exact_possible) {
  const Halves& halves = cut_for(text, word, exact_possible);
  // In ASCII text a half holding anything else cannot occur.
  const bool left_possible = !text_ascii || halves.left_ascii;
  const bool right_possible = !text_ascii || halves.right_ascii;
  if (!left_possible && !right_possible) return WordFound::No;
  const auto part_bytes = [&](unsigned which) {
    return std::max((which & 1) ? halves.left.size() : 0, (which & 2) ? halves.right.size() : 0);
  };
  // Places seen while the word itself may still turn up, looked at later.
  constexpr size_t kKept = 64;
  size_t kept_at[kKept];
  unsigned kept_which[kKept];
  size_t kept = 0;
  bool more_than_kept = false;
  size_t last_begin = std::string_view::npos;
  const auto near = [&](size_t at, unsigned which) {
    const ByteRange around = word_around(text, at, part_bytes(which));
    if (around.begin == last_begin) return false;  // looked at already
    last_begin = around.begin;
    return one_edit_away(text.substr(around.begin, around.end - around.begin), word);
  };
  const bool left_plain = all_word_bytes(halves.left_part), right_plain = all_word_bytes(halves.right_part);
  const auto at_a_word_edge = [&](size_t at, unsigned which) {
    unsigned edge = 0;
    if ((which & 1) && (!left_plain || at == 0 || !is_word_byte(static_cast<unsigned char>(text[at - 1])))) edge |= 1;
    const size_t right_end = at + halves.right.size();
    if ((which & 2) &&
        (!right_plain || right_end >= text.size() || !is_word_byte(static_cast<unsigned char>(text[right_end])))) {
      edge |= 2;
    }
    return edge;
  };
  const NeedlePair both = halves_walk(halves, exact_possible);
  const auto next = [&](size_t from, unsigned* which) {
    if (left_possible && right_possible) return both.find(text, from, which);
    *which = left_possible ? 1u : 2u;
    return (left_possible ? halves.left : halves.right).find(text, from);
  };
  unsigned which = 0;
  for (size_t at = next(0, &which); at != std::string_view::npos; at = next(at + 1, &which)) {
    if (exact_possible && (which & 1) && word.exact.occurs_at(text, at)) return WordFound::Exactly;
    which = at_a_word_edge(at, which);
    if (which == 0) continue;
    if (exact_possible) {
      if (kept < kKept) {
        kept_at[kept] = at;
        kept_which[kept++] = which;
      } else {
        more_than_kept = true;
      }
      continue;
    }
    if (near(at, which)) return WordFound::OneEditAway;
  }
  if (!exact_possible) return WordFound::No;
  for (size_t i = 0; i < kept; ++i) {
    if (near(kept_at[i], kept_which[i])) return WordFound::OneEditAway;
  }
  // The word is missing: walk again, looking at every place.
  return more_than_kept ? find_word(text, word, text_ascii, false) : WordFound::No;
}

// The occurrences of `needle` from `at` (one, or npos) on, those that begin
// before `limit`.
void add_occurrences(std::string_view text, const Needle& needle, size_t at, size_t limit,
                     std::vector<ByteRange>& out) {
  for (; at != std::string_view::npos && at < limit; at = needle.find(text, at + needle.size())) {
    out.push_back({at, at + needle.size()});
  }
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

bool ascii_within_one_edit(std::string_view word, std::string_view token) {
  const auto same = [](char w, char t) {
    const auto c = static_cast<unsigned char>(t);
    return static_cast<unsigned char>(w) == (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  };
  const auto same_tail = [&](size_t from_word, size_t from_token) {
    if (word.size() - from_word != token.size() - from_token) return false;
    for (size_t i = from_word, j = from_token; i < word.size(); ++i, ++j) {
      if (!same(word[i], token[j])) return false;
    }
    return true;
  };
  size_t i = 0;
  const size_t common = std::min(word.size(), token.size());
  while (i < common && same(word[i], token[i])) ++i;
  if (i == common) return word.size() + 1 >= token.size() && token.size() + 1 >= word.size();
  if (word.size() == token.size()) {
    if (same_tail(i + 1, i + 1)) return true;  // substitution
    return i + 1 < word.size() && same(word[i], token[i + 1]) && same(word[i + 1], token[i]) &&
           same_tail(i + 2, i + 2);  // swap
  }
  if (token.size() == word.size() + 1) return same_tail(i, i + 1);  // the token has one more
  if (word.size() == token.size() + 1) return same_tail(i + 1, i);  // the token has one fewer
  return false;
}

MatchGroup match_group(std::string_view text, const Query& query) {
  // Blanks alone (the command line passes them on) match as today: as typed.
  if (query.empty()) return query.whole.in(text) ? MatchGroup::WholeQuery : MatchGroup::NoMatch;
  // One ASCII word typed alone is the whole query: looked for once, here.
  if (query.whole_is_the_word && query.whole.in(text)) return MatchGroup::WholeQuery;
  // ASCII text (most of it) is searched as it is: contains_text already
  // compares ASCII letters without case, and a folded query word holding
  // anything else cannot occur in it.
  // Reused by every row this thread ranks, unless a huge entry grew it:
  // that much is not kept for the next search.
  thread_local std::string folded_storage;
  struct LetGoOfHugeBuffer {
    ~LetGoOfHugeBuffer() {
      if (folded_storage.capacity() > kKeptFoldingBytes) std::string().swap(folded_storage);
    }
  } let_go;
  std::string_view folded = text;
  // Other text with ASCII words only is searched as it is too, where each of
  // its other characters folds to one that is not ASCII (the search then
  // finds what it would find in the folded text): folding it cost more than
  // all the rest of the search of it.
  const bool ascii = is_ascii(text) || (query.words_ascii && folds_apart_from_ascii(text));
  if (!ascii) {
    fold_case_into(text, folded_storage);
    folded = folded_storage;
  }
  // One ASCII word typed alone is the whole query, already looked for.
  const auto exact_possible = [&](const QueryWord& word) { return !ascii || (word.ascii && !query.whole_is_the_word); };
  // Words without typos first: one missing settles it.
  for (const QueryWord& word : query.words) {
    if (!word.typo_allowed && (!exact_possible(word) || !word.exact.in(folded))) return MatchGroup::NoMatch;
  }
  bool typo = false;
  for (const QueryWord& word : query.words) {
    if (!word.typo_allowed) continue;
    switch (find_word(folded, word, ascii, exact_possible(word))) {
      case WordFound::No: return MatchGroup::NoMatch;
      case WordFound::OneEditAway: typo = true; break;
      case WordFound::Exactly: break;
    }
  }
  // The whole query holds every word, so it is looked for only in the texts
  // that hold them all (folding is character by character, so a word of the
  // query folded occurs in a folded text wherever the query as typed does):
  // most texts lack a word, and this walk was the dearest part of a search
  // of several words.
  if (!query.whole_is_the_word && query.whole.in(text)) return MatchGroup::WholeQuery;
  return typo ? MatchGroup::WithTypos : MatchGroup::AllWords;
}

namespace {

// The ranges to mark in `text` (folded, or ASCII as stored), unsorted: the
// first, and every one that begins within `reach` bytes of it.
std::vector<ByteRange> ranges_in(std::string_view text, const Query& query, size_t reach) {
  std::vector<ByteRange> ranges;
  const auto limit_after = [&](size_t first) {
    return reach == std::string_view::npos ? std::string_view::npos : first + reach;
  };
  if (query.marked.size() > 0) {
    const size_t first = query.marked.find(text);
    add_occurrences(text, query.marked, first, limit_after(first), ranges);
    if (!ranges.empty()) return ranges;
  }
  // Each word's first occurrence, then (once the first of all is known) the
  // rest within reach; words found only one edit away are marked wherever.
  std::vector<size_t> firsts(query.words.size(), std::string_view::npos);
  size_t first_of_all = std::string_view::npos;
  for (size_t i = 0; i < query.words.size(); ++i) {
    const QueryWord& word = query.words[i];
    firsts[i] = word.exact.find(text);  // a word is never empty
    if (firsts[i] == std::string_view::npos && word.typo_allowed) {
      words_one_edit_away(text, word, [&](size_t begin, size_t end) {
        ranges.push_back({begin, end});
        first_of_all = std::min(first_of_all, begin);
        return true;
      });
    }
    first_of_all = std::min(first_of_all, firsts[i]);
  }
  if (first_of_all == std::string_view::npos) return ranges;
  for (size_t i = 0; i < query.words.size(); ++i) {
    add_occurrences(text, query.words[i].exact, firsts[i], limit_after(first_of_all), ranges);
  }
  return ranges;
}

std::vector<ByteRange> sorted_and_merged(std::vector<ByteRange> ranges) {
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

}  // namespace

std::vector<ByteRange> match_ranges(std::string_view text, const Query& query, size_t reach) {
  if (query.empty()) return {};
  // ASCII text is marked where it stands: no folding, no table of origins.
  if (is_ascii(text)) return sorted_and_merged(ranges_in(text, query, reach));
  const FoldedText folded = fold_with_origins(text);
  // Back to the original's bytes; a range that ends inside one character's
  // folding (the first "s" of "ß") takes in the whole character.
  std::vector<ByteRange> ranges;
  // The reach is in the original's bytes: the folded text's may differ.
  for (const ByteRange& r : ranges_in(folded.text, query, std::string_view::npos)) {
    const size_t begin = folded.origin[r.begin];
    size_t end_at = r.end;
    while (end_at < folded.text.size() && folded.origin[end_at] == folded.origin[end_at - 1]) ++end_at;
    ranges.push_back({begin, folded.origin[end_at]});
  }
  return sorted_and_merged(std::move(ranges));
}

}  // namespace orvane::search
