/*
 * Converts between ISO 8859-1 and UTF-8 with bit arithmetic alone, since Latin-1 bytes equal the
 * first 256 Unicode code points.
 */
#include "platform/linux/clipboard/text_encoding.h"

#include <cstdint>

#include "base/utf8.h"

namespace orvane::x11_clipboard {

std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      // Bytes 0x80 to 0xFF take two bytes in UTF-8. For example, 0xE9 becomes 0xC3 0xA9.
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
    const auto [length, valid] = base::utf8_sequence_at(utf8, at);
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
