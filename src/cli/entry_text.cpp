/*
 * Turns an entry's text into one escaped row, and reads an image's width and height straight from
 * the start of its base64 PNG without decoding the whole image. Both serve the one-line listing.
 */
#include "cli/entry_text.h"

#include <fmt/format.h>

#include "clipboard/base64.h"

namespace orvane::cli {

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Bytes 0x00 to 0x1F other than the four named above, and DEL, become \xHH (0x07 gives
        // \x07). Bytes 0x80 and up pass through unchanged, so UTF-8 stays intact.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::optional<std::pair<uint32_t, uint32_t>> png_size_from_base64(std::string_view head) {
  if (head.size() < 32) return std::nullopt;
  // 32 base64 characters decode to exactly 24 bytes: the 8-byte signature, the 4-byte chunk length
  // 13, "IHDR", then width and height.
  auto bytes = clipboard::base64_decode(head.substr(0, 32));
  if (!bytes || bytes->size() < 24) return std::nullopt;
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (size_t i = 0; i < sizeof kSignature; ++i) {
    if ((*bytes)[i] != kSignature[i]) return std::nullopt;
  }
  auto be32 = [&](size_t at) {
    return (uint32_t{(*bytes)[at]} << 24) | (uint32_t{(*bytes)[at + 1]} << 16) | (uint32_t{(*bytes)[at + 2]} << 8) |
           uint32_t{(*bytes)[at + 3]};
  };
  // Width sits at offset 16 and height at offset 20, both big-endian.
  return std::pair{be32(16), be32(20)};
}

}  // namespace orvane::cli
