#include "platform/linux/clipboard/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace orvane::x11_clipboard {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `at`, or of the maximal subpart of an
// ill-formed one (at least 1) with `valid` false. Follows the table of
// well-formed byte sequences in the Unicode standard (no overlongs, no
// surrogates, nothing above U+10FFFF).
size_t sequence_at(std::string_view s, size_t at, bool& valid) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(at);
  valid = false;
  if (lead < 0x80) {
    valid = true;
    return 1;
  }
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  size_t i = 1;
  for (; i < length && at + i < s.size(); ++i) {
    const uint8_t b = byte(at + i);
    const uint8_t lo = i == 1 ? low : 0x80;
    const uint8_t hi = i == 1 ? high : 0xBF;
    if (b < lo || b > hi) return i;
  }
  valid = i == length;
  return i;
}

}  // namespace

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Valid stretches are copied whole; clipboard text is mostly ASCII, which
  // is skipped eight bytes at a time.
  size_t clean_from = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    if (at + 8 <= bytes.size()) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + at, sizeof word);
      if ((word & 0x8080808080808080ull) == 0) {
        at += 8;
        continue;
      }
    }
    bool valid = false;
    const size_t length = sequence_at(bytes, at, valid);
    if (!valid) {
      out.append(bytes.substr(clean_from, at - clean_from));
      out.append(kReplacement);
      clean_from = at + length;
    }
    at += length;
  }
  out.append(bytes.substr(clean_from));
  return out;
}

std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

std::string utf8_to_latin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    bool valid = false;
    const size_t length = sequence_at(utf8, at, valid);
    const auto lead = static_cast<uint8_t>(utf8[at]);
    if (valid && length == 1) {
      out.push_back(utf8[at]);
    } else if (valid && length == 2 && lead <= 0xC3) {
      out.push_back(static_cast<char>(((lead & 0x03) << 6) | (static_cast<uint8_t>(utf8[at + 1]) & 0x3F)));
    } else {
      out.push_back('?');
    }
    at += length;
  }
  return out;
}

}  // namespace orvane::x11_clipboard
