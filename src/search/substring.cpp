#include "search/substring.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::search {
namespace {

constexpr unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
constexpr bool is_letter(unsigned char c) { return fold(c) >= 'a' && fold(c) <= 'z'; }

// How often a byte turns up in ordinary text, higher for more often. The
// scan looks for the needle's rarest byte, so it stops seldom.
int commonness(unsigned char c) {
  static constexpr std::string_view kLettersByFrequency = "zqxjkvbpygfwmucldrhsnioate";
  if (c == ' ') return 40;
  if (is_letter(c)) return 10 + static_cast<int>(kLettersByFrequency.find(static_cast<char>(fold(c))));
  if (c >= '0' && c <= '9') return 8;
  return c < 0x80 ? 4 : 6;
}

bool matches_at(const unsigned char* at, std::string_view folded_needle) {
  for (size_t i = 0; i < folded_needle.size(); ++i) {
    if (fold(at[i]) != static_cast<unsigned char>(folded_needle[i])) return false;
  }
  return true;
}

// Sixteen bytes compared at once (GCC and Clang vector extensions, plain
// SIMD on every target). A letter is compared with bit 0x20 set, which folds
// A-Z onto a-z; the few other bytes it also folds are weeded out by
// matches_at.
using Block = unsigned char __attribute__((vector_size(16)));
constexpr size_t kBlock = sizeof(Block);

Block splat(unsigned char byte) {
  Block lanes;
  for (size_t i = 0; i < kBlock; ++i) lanes[i] = byte;
  return lanes;
}

// All-ones lanes where (byte | fold) equals wanted.
Block lanes_equal(const unsigned char* from, const Block& fold_bits, const Block& wanted) {
  Block block;
  std::memcpy(&block, from, kBlock);
  const auto equal = (block | fold_bits) == wanted;
  Block lanes;
  std::memcpy(&lanes, &equal, kBlock);
  return lanes;
}

// One bit per lane that is set, lane 0 lowest: the lanes to look at are
// then visited by counting zeros, not one by one.
unsigned lane_bits(const Block& lanes) {
#if defined(__SSE2__)
  __m128i bytes;
  std::memcpy(&bytes, &lanes, kBlock);
  return static_cast<unsigned>(_mm_movemask_epi8(bytes));
#else
  unsigned bits = 0;
  for (size_t i = 0; i < kBlock; ++i) bits |= lanes[i] != 0 ? 1u << i : 0u;
  return bits;
#endif
}

}  // namespace

Needle::Needle(std::string_view needle) : folded_(needle) {
  for (char& c : folded_) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  if (folded_.empty()) return;
  // Two anchors, the needle's rarest bytes: a position is looked at only
  // when both sit where the needle has them.
  const auto rank = [&](size_t i) { return commonness(static_cast<unsigned char>(folded_[i])); };
  for (size_t i = 1; i < folded_.size(); ++i) {
    if (rank(i) < rank(anchor_at_)) anchor_at_ = i;
  }
  // The second is a different byte where there is one: the same letter
  // twice ("p" and "p" of "pipeline") is no rarer than "pip" in the text.
  const auto score = [&](size_t i) { return rank(i) + (folded_[i] == folded_[anchor_at_] ? 1000 : 0); };
  second_at_ = anchor_at_ == 0 && folded_.size() > 1 ? 1 : 0;
  for (size_t i = 0; i < folded_.size(); ++i) {
    if (i != anchor_at_ && score(i) < score(second_at_)) second_at_ = i;
  }
}

size_t Needle::find(std::string_view haystack, size_t from) const {
  if (folded_.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  if (from > haystack.size() || folded_.size() > haystack.size() - from) return std::string_view::npos;
  const auto anchor = static_cast<unsigned char>(folded_[anchor_at_]);
  const auto second = static_cast<unsigned char>(folded_[second_at_]);
  const auto* text = reinterpret_cast<const unsigned char*>(haystack.data());
  // Positions the first anchor may take in a match; the second lies `offset`
  // from it, within the text wherever the first can be.
  const unsigned char* at = text + from + anchor_at_;
  const unsigned char* const end = text + (haystack.size() - folded_.size()) + anchor_at_ + 1;
  const auto offset = static_cast<ptrdiff_t>(second_at_) - static_cast<ptrdiff_t>(anchor_at_);
  const auto hit = [&](const unsigned char* p) { return matches_at(p - anchor_at_, folded_); };
  const auto position = [&](const unsigned char* p) { return static_cast<size_t>(p - anchor_at_ - text); };
  // A letter is compared with bit 0x20 set on both sides.
  const Block anchor_lanes = splat(anchor), second_lanes = splat(second);
  const Block anchor_fold = splat(is_letter(anchor) ? 0x20 : 0), second_fold = splat(is_letter(second) ? 0x20 : 0);
  for (; at + kBlock <= end; at += kBlock) {
    // All compared before any branch: the first anchor alone matches too
    // often in ordinary text for a branch on it to predict well.
    const Block lanes =
        lanes_equal(at, anchor_fold, anchor_lanes) & lanes_equal(at + offset, second_fold, second_lanes);
    for (unsigned bits = lane_bits(lanes); bits != 0; bits &= bits - 1) {
      const auto i = static_cast<size_t>(__builtin_ctz(bits));
      if (hit(at + i)) return position(at + i);
    }
  }
  for (; at < end; ++at) {
    if (fold(*at) == anchor && hit(at)) return position(at);
  }
  return std::string_view::npos;
}

bool Needle::occurs_at(std::string_view haystack, size_t at) const {
  return at <= haystack.size() && folded_.size() <= haystack.size() - at &&
         matches_at(reinterpret_cast<const unsigned char*>(haystack.data()) + at, folded_);
}

NeedlePair::NeedlePair(const Needle& first, Edge first_edge, const Needle& second, Edge second_edge)
    : first_(first), second_(second), first_edge_(first_edge), second_edge_(second_edge) {}

namespace {

// Lanes holding an ASCII letter: (byte | 0x20) - 'a' below 26.
[[gnu::always_inline]] inline Block letter_lanes(const unsigned char* from) {
  Block block;
  std::memcpy(&block, from, kBlock);
  const Block offset = (block | splat(0x20)) - splat('a');
  const auto letters = offset <= splat(25);
  Block lanes;
  std::memcpy(&lanes, &letters, kBlock);
  return lanes;
}

// One needle of a pair, prepared for the walk.
struct PairPart {
  const Needle& needle;
  Edge edge;
  Block fold_first, first, fold_second, second;
  size_t first_at, second_at;
};

}  // namespace

size_t NeedlePair::find(std::string_view haystack, size_t from, unsigned* which) const {
  const auto* text = reinterpret_cast<const unsigned char*>(haystack.data());
  const size_t size = haystack.size();
  const auto at_edge = [&](const Needle& needle, Edge edge, size_t at) {
    if (edge == Edge::NoLetterBefore) return at == 0 || !is_letter(text[at - 1]);
    if (edge == Edge::NoLetterAfter) return at + needle.size() >= size || !is_letter(text[at + needle.size()]);
    return true;
  };
  const auto either = [&](size_t at) {
    return (first_.occurs_at(haystack, at) && at_edge(first_, first_edge_, at) ? 1u : 0u) |
           (second_.occurs_at(haystack, at) && at_edge(second_, second_edge_, at) ? 2u : 0u);
  };
  const auto scalar_from = [&](size_t at) {
    for (; at <= size; ++at) {
      if (const unsigned found = either(at)) {
        *which = found;
        return at;
      }
    }
    return std::string_view::npos;
  };
  if (first_.folded_.empty() || second_.folded_.empty()) return scalar_from(from);
  const size_t longest = std::max(first_.size(), second_.size());
  const size_t shortest = std::min(first_.size(), second_.size());
  if (from > size || shortest > size - from) return std::string_view::npos;
  const auto part = [](const Needle& n, Edge edge) {
    const auto first = static_cast<unsigned char>(n.folded_[n.anchor_at_]);
    const auto second = static_cast<unsigned char>(n.folded_[n.second_at_]);
    return PairPart{n,
                    edge,
                    splat(is_letter(first) ? 0x20 : 0),
                    splat(first),
                    splat(is_letter(second) ? 0x20 : 0),
                    splat(second),
                    n.anchor_at_,
                    n.second_at_};
  };
  const PairPart a = part(first_, first_edge_), b = part(second_, second_edge_);
  const auto lanes_of = [&](const PairPart& x, const unsigned char* start) {
    Block lanes = lanes_equal(start + x.first_at, x.fold_first, x.first) &
                  lanes_equal(start + x.second_at, x.fold_second, x.second);
    if (x.edge == Edge::NoLetterBefore) lanes &= ~letter_lanes(start - 1);
    if (x.edge == Edge::NoLetterAfter) lanes &= ~letter_lanes(start + x.needle.size());
    return lanes;
  };
  // The places of one block (bit i: block + i) where a needle's anchors
  // and edge fit, looked at in turn.
  const auto first_in = [&](size_t block, unsigned bits_a, unsigned bits_b) __attribute__((noinline)) {
    for (unsigned bits = bits_a | bits_b; bits != 0; bits &= bits - 1) {
      const auto i = static_cast<size_t>(__builtin_ctz(bits));
      const unsigned found = ((bits_a >> i & 1) && first_.occurs_at(haystack, block + i) ? 1u : 0u) |
                             ((bits_b >> i & 1) && second_.occurs_at(haystack, block + i) ? 2u : 0u);
      if (found != 0) {
        *which = found;
        return block + i;
      }
    }
    return std::string_view::npos;
  };
  size_t at = from;
  if (at == 0 && (first_edge_ == Edge::NoLetterBefore || second_edge_ == Edge::NoLetterBefore)) {
    // A needle with no letter before it looks one byte back: the first
    // position is taken on its own.
    if (const unsigned found = either(0)) {
      *which = found;
      return 0;
    }
    at = 1;
  }
  // Sixteen starts at a time while every byte either needle's test reads
  // lies within the text (one past the longest for a letter after it).
  const size_t reach = longest + kBlock + 1;
  // Needles shorter than a block take their edges from one letter test per
  // block: bit j of `window` says whether the byte at (block - 1 + j) is a
  // letter, for 32 bytes, the upper half kept for the next block. A letter
  // test at each needle's own offset cost twice as much.
  constexpr size_t kWindowNeedle = kBlock - 1;
  if (at > 0 && longest <= kWindowNeedle && (first_edge_ != Edge::Anywhere || second_edge_ != Edge::Anywhere)) {
    // Everything the loop compares against lives in locals (registers), and
    // the places found are looked at out of the loop: with the look-up
    // inlined, GCC kept the anchors on the stack and reloaded them for every
    // block.
    const Block a_fold1 = a.fold_first, a_want1 = a.first, a_fold2 = a.fold_second, a_want2 = a.second;
    const Block b_fold1 = b.fold_first, b_want1 = b.first, b_fold2 = b.fold_second, b_want2 = b.second;
    const size_t a_at1 = a.first_at, a_at2 = a.second_at, b_at1 = b.first_at, b_at2 = b.second_at;
    // A needle's edge test as a shift of the window: no letter before it
    // is bit i, no letter after it bit (i + size + 1); none at all passes.
    const auto edge_shift = [](const PairPart& x) -> unsigned {
      return x.edge == Edge::NoLetterAfter ? static_cast<unsigned>(x.needle.size()) + 1 : 0;
    };
    const auto edge_free = [](const PairPart& x) -> uint32_t { return x.edge == Edge::Anywhere ? 0xFFFFu : 0; };
    const unsigned a_shift = edge_shift(a), b_shift = edge_shift(b);
    const uint32_t a_free = edge_free(a), b_free = edge_free(b);
    // The window reads up to (block + 2 * kBlock - 2).
    const size_t window_reach = std::max(reach, 2 * kBlock);
    uint32_t low = at + window_reach <= size ? lane_bits(letter_lanes(text + at - 1)) : 0;
    for (; at + window_reach <= size; at += kBlock) {
      const unsigned char* const p = text + at;
      const uint32_t high = lane_bits(letter_lanes(p + kBlock - 1));
      const uint32_t window = low | high << kBlock;
      low = high;
      const uint32_t bits_a =
          lane_bits(lanes_equal(p + a_at1, a_fold1, a_want1) & lanes_equal(p + a_at2, a_fold2, a_want2)) &
          (~(window >> a_shift) | a_free) & 0xFFFFu;
      const uint32_t bits_b =
          lane_bits(lanes_equal(p + b_at1, b_fold1, b_want1) & lanes_equal(p + b_at2, b_fold2, b_want2)) &
          (~(window >> b_shift) | b_free) & 0xFFFFu;
      if (__builtin_expect((bits_a | bits_b) != 0, 0)) {
        const size_t found = first_in(at, bits_a, bits_b);
        if (found != std::string_view::npos) return found;
      }
    }
  }
  for (; at + reach <= size; at += kBlock) {
    const size_t found = first_in(at, lane_bits(lanes_of(a, text + at)), lane_bits(lanes_of(b, text + at)));
    if (found != std::string_view::npos) return found;
  }
  // The last places: the blocks walk on over a copy padded with zeros
  // (no letter, as the text's end counts), where looking at each place in
  // turn cost two comparisons and two edge tests per byte, at the end of
  // every text.
  constexpr size_t kPaddedNeedle = 64;
  if (at >= size) return std::string_view::npos;  // no needle fits in nothing
  if (longest > kPaddedNeedle) return scalar_from(at);
  const size_t remaining = size - at;  // fewer than `reach`
  unsigned char padded[1 + 2 * (kPaddedNeedle + kBlock + 1)] = {};
  padded[0] = at > 0 ? text[at - 1] : 0;
  std::memcpy(padded + 1, text + at, remaining);
  for (size_t p = 0; p < remaining; p += kBlock) {
    const unsigned in_text = remaining - p >= kBlock ? 0xFFFFu : (1u << (remaining - p)) - 1;
    const size_t found = first_in(at + p, lane_bits(lanes_of(a, padded + 1 + p)) & in_text,
                                  lane_bits(lanes_of(b, padded + 1 + p)) & in_text);
    if (found != std::string_view::npos) return found;
  }
  return std::string_view::npos;
}

bool contains_text(std::string_view haystack, std::string_view needle) {
  return Needle(needle).find(haystack) != std::string_view::npos;
}

}  // namespace orvane::search
