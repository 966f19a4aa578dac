// The fast substring test under every search: the query as one substring,
// and each folded word in an entry's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::search {

// True when `needle` occurs in `haystack`, ASCII letters compared without
// regard to case and every other byte exactly: LIKE '%needle%' without its
// wildcards, so a search for "100%" or "a_b" finds those characters. Runs
// at memchr speed, which is what keeps a search over thousands of long texts
// within a few milliseconds.
bool contains_text(std::string_view haystack, std::string_view needle);

// A needle prepared once (folded, its anchors chosen) for many texts.
class Needle {
 public:
  explicit Needle(std::string_view needle);
  // The first position at or after `from` where the needle occurs, by the
  // rule of contains_text; npos when none.
  size_t find(std::string_view haystack, size_t from = 0) const;
  bool in(std::string_view haystack) const { return find(haystack) != std::string_view::npos; }
  size_t size() const { return folded_.size(); }
  // The needle as compared: ASCII letters in lower case.
  std::string_view folded() const { return folded_; }
  // Whether it occurs at `at` (which leaves room for it), by the same rule.
  bool occurs_at(std::string_view haystack, size_t at) const;

 private:
  friend class NeedlePair;
  std::string folded_;
  size_t anchor_at_ = 0;
  size_t second_at_ = 0;
};

// Where a needle of a pair must sit to count: anywhere, or (for the typo
// pass, which looks at whole words) with no ASCII letter just before it or
// just after it. The cheap test happens sixteen places at a time, so the
// walk stops seldom where the needle sits inside a longer word.
enum class Edge { Anywhere, NoLetterBefore, NoLetterAfter };

// Two needles looked for in one pass over a text (the typo pass's two
// halves of a word): half the walks over the text of two separate finds.
class NeedlePair {
 public:
  NeedlePair(const Needle& first, Edge first_edge, const Needle& second, Edge second_edge);
  // The first position at or after `from` where either occurs as its edge
  // asks; `which` gets bit 1 for the first needle, bit 2 for the second.
  // npos when none.
  size_t find(std::string_view haystack, size_t from, unsigned* which) const;

 private:
  const Needle& first_;
  const Needle& second_;
  Edge first_edge_, second_edge_;
};

}  // namespace orvane::search
