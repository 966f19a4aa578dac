/*
 * Turns the bytes an owner offers as HTML into UTF-8. Valid UTF-8 passes through untouched, a
 * UTF-16 byte-order mark picks the byte order for the decoder below, and anything else goes to the
 * generic repair.
 */
#include "clipboard/rich_formats.h"

#include <cstdint>

#include "base/utf8.h"

namespace orvane::clipboard {
namespace {

// Encodes one code point as one to four bytes, chosen by its range. For example, U+00E9 gives 0xC3
// (0xC0 | 0x03) then 0xA9 (0x80 | 0x29). Callers pass only code points of at most 0x10FFFF, so
// four bytes always suffice.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// UTF-16 after its byte-order mark; unpaired surrogates and an odd last
// byte become U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit_at = [&](size_t at) -> char16_t {
    const auto lo = static_cast<uint8_t>(bytes[little_endian ? at : at + 1]);
    const auto hi = static_cast<uint8_t>(bytes[little_endian ? at + 1 : at]);
    return static_cast<char16_t>(lo | (hi << 8));
  };
  // Starts past the two-byte mark, and the loop runs only while a whole two-byte unit remains.
  size_t at = 2;
  while (at + 1 < bytes.size()) {
    const char16_t unit = unit_at(at);
    at += 2;
    // A high surrogate combines only with a low one right after it. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A unit that is not low is left for the next turn.
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < bytes.size()) {
      const char16_t low = unit_at(at);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        at += 2;
        append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    // A high surrogate without its low partner, or a low one on its own, becomes one U+FFFD. The
    // following unit is still decoded by itself.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
      continue;
    }
    append_utf8(out, unit);
  }
  // With an odd length, one byte is left over after the loop, and it becomes a single U+FFFD.
  if (at < bytes.size()) append_utf8(out, 0xFFFD);
  return out;
}

}  // namespace

std::string html_as_utf8(std::string_view bytes) {
  // Both marks contain 0xFE or 0xFF, bytes that never occur in UTF-8. So BOM-led UTF-16 always
  // fails this check and reaches the branches below.
  if (base::is_valid_utf8(bytes)) return std::string(bytes);
  if (bytes.size() >= 2) {
    const auto first = static_cast<uint8_t>(bytes[0]);
    const auto second = static_cast<uint8_t>(bytes[1]);
    if (first == 0xFF && second == 0xFE) return utf16_to_utf8(bytes, true);
    if (first == 0xFE && second == 0xFF) return utf16_to_utf8(bytes, false);
  }
  return base::to_valid_utf8(bytes);
}

}  // namespace orvane::clipboard
