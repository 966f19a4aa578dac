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

 private:
  std::string folded_;
  size_t anchor_at_ = 0;
  size_t second_at_ = 0;
};

}  // namespace orvane::search
