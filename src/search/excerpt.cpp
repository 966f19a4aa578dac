#include "search/excerpt.h"

#include <algorithm>

#include "base/utf8.h"

namespace orvane::search {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Walks text[from, to) character by character, appending valid UTF-8 to
// `out` and counting UTF-16 units; calls at(byte, units) at every character
// start and at the end.
template <typename At>
size_t copy_counting(std::string_view text, size_t from, size_t to, size_t units, std::string* out, bool one_line,
                     At&& at) {
  size_t byte = from;
  while (byte < to) {
    at(byte, units);
    const auto sequence = base::utf8_sequence_at(text, byte);
    if (!sequence.complete) {
      if (out) out->append("\uFFFD");
      units += 1;
    } else {
      const char c = text[byte];
      if (out) {
        if (one_line && (c == '\n' || c == '\r' || c == '\t')) {
          out->push_back(' ');
        } else {
          out->append(text.substr(byte, sequence.length));
        }
      }
      units += sequence.length == 4 ? 2 : 1;
    }
    byte += sequence.length;
  }
  at(byte, units);
  return units;
}

// The byte where the character `count` characters before `from` starts
// (never before `floor`).
size_t back_code_points(std::string_view text, size_t from, size_t count, size_t floor) {
  size_t at = from;
  while (count > 0 && at > floor) {
    --at;
    while (at > floor && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    --count;
  }
  return at;
}

size_t forward_code_points(std::string_view text, size_t from, size_t count) {
  size_t at = from;
  while (count > 0 && at < text.size()) {
    at += base::utf8_sequence_at(text, at).length;
    --count;
  }
  return at;
}

std::vector<Utf16Range> ranges_in_units(std::string_view text, size_t from, size_t to, size_t start_units,
                                        const std::vector<ByteRange>& ranges, std::string* out, bool one_line) {
  // Range ends clamped to [from, to], in order (the ranges are sorted and
  // do not overlap); each gets the unit count of the first character start
  // at or after it.
  std::vector<size_t> boundaries;
  for (const ByteRange& r : ranges) {
    if (r.end <= from || r.begin >= to) continue;
    boundaries.push_back(std::max(r.begin, from));
    boundaries.push_back(std::min(r.end, to));
  }
  std::vector<size_t> units_at(boundaries.size(), 0);
  size_t next = 0;
  copy_counting(text, from, to, start_units, out, one_line, [&](size_t byte, size_t units) {
    while (next < boundaries.size() && boundaries[next] <= byte) units_at[next++] = units;
  });
  std::vector<Utf16Range> marks;
  for (size_t i = 0; i + 1 < boundaries.size(); i += 2) {
    if (units_at[i + 1] > units_at[i]) marks.emplace_back(units_at[i], units_at[i + 1]);
  }
  return marks;
}

}  // namespace

Excerpt make_excerpt(std::string_view text, const std::vector<ByteRange>& ranges) {
  size_t from = 0;
  if (!ranges.empty()) {
    const size_t first = ranges.front().begin;
    const size_t lead = back_code_points(text, first, kExcerptLeadCodePoints, 0);
    // Start at a word where one begins within the lead.
    from = lead;
    if (lead > 0) {
      const size_t space = text.substr(lead, first - lead).find_first_of(" \n\t");
      if (space != std::string_view::npos) from = lead + space + 1;
    }
  }
  const size_t to = forward_code_points(text, from, kExcerptCodePoints);
  Excerpt excerpt;
  size_t units = 0;
  if (from > 0) {
    excerpt.text.append(kEllipsis);
    units = 1;
  }
  excerpt.marks = ranges_in_units(text, from, to, units, ranges, &excerpt.text, true);
  if (to < text.size()) excerpt.text.append(kEllipsis);
  return excerpt;
}

std::vector<Utf16Range> utf16_ranges(std::string_view text, const std::vector<ByteRange>& ranges) {
  return ranges_in_units(text, 0, text.size(), 0, ranges, nullptr, false);
}

}  // namespace orvane::search
