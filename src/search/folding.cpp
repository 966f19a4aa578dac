#include "search/folding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.h"

namespace orvane::search {
namespace {

// Appends the full case folding of one code point, as UTF-8.
void append_folded(UChar32 code_point, std::string& out) {
  UChar source[2];
  int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, code_point);
  UChar folded[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t folded_length = u_strFoldCase(folded, 8, source, source_length, U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status) || folded_length <= 0) {
    // Unfoldable (never for valid input): keep the character as it was.
    char bytes[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(bytes, n, code_point);
    out.append(bytes, static_cast<size_t>(n));
    return;
  }
  for (int32_t i = 0; i < folded_length;) {
    UChar32 c;
    U16_NEXT(folded, i, folded_length, c);
    char bytes[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(bytes, n, c);
    out.append(bytes, static_cast<size_t>(n));
  }
}

// Two-byte characters (Latin, Greek, Cyrillic, Hebrew, Arabic, ...) are
// most of what is not ASCII in ordinary text: their foldings are worked out
// once, on first use, and kept inline (the longest, "ΐ", is six bytes).
struct ShortFolding {
  uint8_t length = 0;
  char bytes[11] = {};
};

const std::array<ShortFolding, 0x800>& two_byte_foldings() {
  static const std::array<ShortFolding, 0x800> table = [] {
    std::array<ShortFolding, 0x800> built;
    for (UChar32 c = 0x80; c < 0x800; ++c) {
      std::string folded;
      append_folded(c, folded);
      ShortFolding& entry = built[static_cast<size_t>(c)];
      if (folded.size() > sizeof entry.bytes) {  // none in Unicode 15; kept as it was if one appears
        folded.clear();
        char bytes[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(bytes, n, c);
        folded.assign(bytes, static_cast<size_t>(n));
      }
      entry.length = static_cast<uint8_t>(folded.size());
      std::memcpy(entry.bytes, folded.data(), folded.size());
    }
    return built;
  }();
  return table;
}

// Blocks with no letter that has case: CJK symbols, kana, CJK ideographs,
// Yi, Hangul syllables, CJK compatibility ideographs, emoji and pictographs,
// and the ideographs of the supplementary planes.
constexpr bool without_case(UChar32 c) {
  return (c >= 0x3000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

constexpr char lower_ascii(unsigned char byte) {
  return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The length of the run of ASCII bytes at the start of `text`.
size_t ascii_run(std::string_view text) {
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if (word & kHighBits) break;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

// Where fold_into writes: straight into the output's bytes, grown ahead of
// need, and cut to what was written at the end. Appending each run of ASCII
// and each character to a string cost more than folding them (a text with
// a few accented words holds a run every thirty bytes).
class FoldedWriter {
 public:
  explicit FoldedWriter(std::string& out) : out_(out), written_(out.size()) {}
  ~FoldedWriter() { out_.resize(written_); }
  FoldedWriter(const FoldedWriter&) = delete;
  FoldedWriter& operator=(const FoldedWriter&) = delete;

  // Room for `bytes` more, at the returned place.
  char* room(size_t bytes) {
    if (written_ + bytes > out_.size()) out_.resize(std::max(out_.size() * 2, written_ + bytes + 64));
    return out_.data() + written_;
  }
  void wrote(size_t bytes) { written_ += bytes; }
  void append(const char* bytes, size_t length) {
    std::memcpy(room(length), bytes, length);
    wrote(length);
  }
  size_t size() const { return written_; }

 private:
  std::string& out_;
  size_t written_;
};

// Sixteen bytes at once: A-Z lowered, and one bit per byte that is not ASCII.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

unsigned high_bits(const Bytes16& block) {
#if defined(__SSE2__)
  __m128i bytes;
  std::memcpy(&bytes, &block, sizeof block);
  return static_cast<unsigned>(_mm_movemask_epi8(bytes));
#else
  unsigned bits = 0;
  for (size_t i = 0; i < sizeof(Bytes16); ++i) bits |= static_cast<unsigned>(block[i] >> 7) << i;
  return bits;
#endif
}

template <bool kWithOrigins>
void fold_into(std::string_view text, std::string& out, std::vector<size_t>* origin) {
  FoldedWriter writer(out);
  writer.room(text.size() + text.size() / 4);
  if constexpr (kWithOrigins) origin->reserve(text.size() + 1);
  Bytes16 upper_a, upper_z, to_lower;
  for (size_t i = 0; i < sizeof(Bytes16); ++i) {
    upper_a[i] = 'A';
    upper_z[i] = 'Z';
    to_lower[i] = 'a' - 'A';
  }
  size_t at = 0;
  while (at < text.size()) {
    // ASCII sixteen bytes at a time: each block is written lowered whole,
    // and counts up to its first byte that is not ASCII.
    while (at + sizeof(Bytes16) <= text.size()) {
      Bytes16 block;
      std::memcpy(&block, text.data() + at, sizeof block);
      const Bytes16 upper = (block >= upper_a) & (block <= upper_z);
      const Bytes16 lowered = block + (upper & to_lower);
      std::memcpy(writer.room(sizeof lowered), &lowered, sizeof lowered);
      const unsigned not_ascii = high_bits(block);
      const size_t run = not_ascii == 0 ? sizeof(Bytes16) : static_cast<size_t>(__builtin_ctz(not_ascii));
      writer.wrote(run);
      if constexpr (kWithOrigins) {
        const size_t before = origin->size();
        origin->resize(before + run);
        std::iota(origin->begin() + static_cast<ptrdiff_t>(before), origin->end(), at);
      }
      at += run;
      if (run < sizeof(Bytes16)) break;
    }
    if (at == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {  // the last few bytes of the text
      if constexpr (kWithOrigins) origin->push_back(at);
      *writer.room(1) = lower_ascii(byte);
      writer.wrote(1);
      ++at;
      continue;
    }
    // Two-byte characters (most of what is not ASCII) read in place.
    if (byte >= 0xC2 && byte <= 0xDF && at + 1 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      const ShortFolding& folded = two_byte_foldings()[(static_cast<size_t>(byte & 0x1F) << 6) |
                                                       (static_cast<unsigned char>(text[at + 1]) & 0x3F)];
      if constexpr (kWithOrigins) origin->insert(origin->end(), folded.length, at);
      // All of the entry's bytes at once (a copy of known size, no call),
      // the unused ones overwritten by what comes next.
      std::memcpy(writer.room(sizeof folded.bytes), folded.bytes, sizeof folded.bytes);
      writer.wrote(folded.length);
      at += 2;
      continue;
    }
    const auto sequence = base::utf8_sequence_at(text, at);
    const size_t before = writer.size();
    if (sequence.complete && sequence.length > 2) {
      UChar32 code_point;
      int32_t i = 0;
      U8_NEXT_UNSAFE(text.data() + at, i, code_point);
      // Most longer characters (CJK, symbols, emoji) have no case at all;
      // the scripts most text of that length is written in are known
      // without asking ICU (whose answer goes through normalisation data).
      if (!without_case(code_point) && u_hasBinaryProperty(code_point, UCHAR_CHANGES_WHEN_CASEFOLDED)) {
        std::string folded;
        append_folded(code_point, folded);
        writer.append(folded.data(), folded.size());
      } else {
        writer.append(text.data() + at, sequence.length);
      }
    } else {
      writer.append(text.data() + at, sequence.length);  // ill-formed: as it is
    }
    if constexpr (kWithOrigins) origin->insert(origin->end(), writer.size() - before, at);
    at += sequence.length;
  }
  if constexpr (kWithOrigins) origin->push_back(text.size());
}

// Whether fold_into turns a character into anything but one character that
// is not ASCII: "ß" (two), the Kelvin sign (ASCII "k"), "ﬁ", "İ" (an "i" and
// a dot above), "ΐ" (three). It asks what fold_into does: every two-byte
// character through its full folding (ICU's "changes when case folded" is
// false for "ΐ", whose decomposed form folds to itself), longer ones only
// where that property holds.
bool folds_into_ascii_or_more(UChar32 c) {
  if (c >= 0x800 && (without_case(c) || !u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED))) return false;
  std::string folded;
  append_folded(c, folded);
  if (folded.empty() || static_cast<unsigned char>(folded[0]) < 0x80) return true;
  return base::utf8_sequence_at(folded, 0).length != folded.size();
}

// The same for every character of the Basic Multilingual Plane, worked out
// once, on first use (a few hundred are set).
const std::bitset<0x10000>& bmp_folding_into_ascii_or_more() {
  static const std::bitset<0x10000> table = [] {
    std::bitset<0x10000> built;
    for (UChar32 c = 0x80; c < 0x10000; ++c) {
      if (folds_into_ascii_or_more(c)) built.set(static_cast<size_t>(c));
    }
    return built;
  }();
  return table;
}

}  // namespace

bool folds_apart_from_ascii(std::string_view text) {
  const auto& special = bmp_folding_into_ascii_or_more();
  size_t at = 0;
  while (at < text.size()) {
    at += ascii_run(text.substr(at));
    if (at == text.size()) break;
    // Two-byte characters (most of what is not ASCII) read in place.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xC2 && lead <= 0xDF && at + 1 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      if (special[(static_cast<size_t>(lead & 0x1F) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3F)]) {
        return false;
      }
      at += 2;
      continue;
    }
    const auto sequence = base::utf8_sequence_at(text, at);
    if (sequence.complete) {
      UChar32 c;
      int32_t i = 0;
      U8_NEXT_UNSAFE(text.data() + at, i, c);
      if (c < 0x10000 ? special[static_cast<size_t>(c)] : folds_into_ascii_or_more(c)) return false;
    }
    at += sequence.length;
  }
  return true;
}

bool is_ascii(std::string_view text) {
  // Sixty-four bytes at a time, as eight words ORed together (GCC's -O2
  // does not vectorise the loop by itself): any high bit set means a
  // non-ASCII byte.
  using Lanes = uint64_t __attribute__((vector_size(16)));
  size_t at = 0;
  Lanes high{0, 0};
  for (; at + 64 <= text.size(); at += 64) {
    Lanes words[4];
    std::memcpy(words, text.data() + at, 64);
    high |= (words[0] | words[1]) | (words[2] | words[3]);
  }
  uint64_t rest = high[0] | high[1];
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    rest |= word;
  }
  for (; at < text.size(); ++at) rest |= static_cast<unsigned char>(text[at]);
  return (rest & kHighBits) == 0;
}

FoldedText fold_with_origins(std::string_view text) {
  FoldedText folded;
  fold_into<true>(text, folded.text, &folded.origin);
  return folded;
}

std::string fold_case(std::string_view text) {
  std::string out;
  fold_into<false>(text, out, nullptr);
  return out;
}

void fold_case_into(std::string_view text, std::string& out) {
  out.clear();
  fold_into<false>(text, out, nullptr);
}

}  // namespace orvane::search
