#include "search/folding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <numeric>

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

// Eight ASCII bytes with A-Z lowered at once: bit 7 of each byte of `ge_a`
// is set where the byte is 'A' or above, of `gt_z` where above 'Z'.
uint64_t lower_eight(uint64_t ascii) {
  const uint64_t ge_a = ascii + (0x80 - 'A') * kOnes;
  const uint64_t gt_z = ascii + (0x80 - 'Z' - 1) * kOnes;
  return ascii | (((ge_a ^ gt_z) & kHighBits) >> 2);
}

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

// Appends `run` (ASCII) lowered.
void append_lowered(std::string_view run, std::string& out) {
  const size_t before = out.size();
  out.append(run);
  char* to = out.data() + before;
  size_t i = 0;
  for (; i + 8 <= run.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, to + i, 8);
    word = lower_eight(word);
    std::memcpy(to + i, &word, 8);
  }
  for (; i < run.size(); ++i) to[i] = lower_ascii(static_cast<unsigned char>(to[i]));
}

template <bool kWithOrigins>
void fold_into(std::string_view text, std::string& out, std::vector<size_t>* origin) {
  out.reserve(out.size() + text.size() + text.size() / 4);
  if constexpr (kWithOrigins) origin->reserve(text.size() + 1);
  size_t at = 0;
  while (at < text.size()) {
    // A run of ASCII at once.
    const size_t run = ascii_run(text.substr(at));
    if (run > 0) {
      append_lowered(text.substr(at, run), out);
      if constexpr (kWithOrigins) {
        const size_t before = origin->size();
        origin->resize(before + run);
        std::iota(origin->begin() + static_cast<ptrdiff_t>(before), origin->end(), at);
      }
      at += run;
      if (at == text.size()) break;
    }
    // Two-byte characters (most of what is not ASCII) read in place.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xC2 && lead <= 0xDF && at + 1 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      const ShortFolding& folded = two_byte_foldings()[(static_cast<size_t>(lead & 0x1F) << 6) |
                                                       (static_cast<unsigned char>(text[at + 1]) & 0x3F)];
      if constexpr (kWithOrigins) origin->insert(origin->end(), folded.length, at);
      out.append(folded.bytes, folded.length);
      at += 2;
      continue;
    }
    const auto sequence = base::utf8_sequence_at(text, at);
    const size_t before = out.size();
    if (sequence.complete && sequence.length == 2) {
      const auto lead = static_cast<unsigned char>(text[at]);
      const auto trail = static_cast<unsigned char>(text[at + 1]);
      const ShortFolding& folded = two_byte_foldings()[(static_cast<size_t>(lead & 0x1F) << 6) | (trail & 0x3F)];
      out.append(folded.bytes, folded.length);
    } else if (sequence.complete) {
      UChar32 code_point;
      int32_t i = 0;
      U8_NEXT_UNSAFE(text.data() + at, i, code_point);
      // Most longer characters (CJK, symbols, emoji) have no case at all;
      // the scripts most text of that length is written in are known
      // without asking ICU (whose answer goes through normalisation data).
      if (!without_case(code_point) && u_hasBinaryProperty(code_point, UCHAR_CHANGES_WHEN_CASEFOLDED)) {
        append_folded(code_point, out);
      } else {
        out.append(text.substr(at, sequence.length));
      }
    } else {
      out.append(text.substr(at, sequence.length));
    }
    if constexpr (kWithOrigins) origin->insert(origin->end(), out.size() - before, at);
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
