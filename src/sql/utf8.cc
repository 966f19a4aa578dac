/*
 * Checks and repairs UTF-8. A fast scan skips runs of ASCII, and a strict decoder measures each
 * multi-byte sequence. is_valid_utf8 alternates the two until the end or the first bad byte.
 * to_valid_utf8 runs that check first, so valid text costs one copy. Otherwise it rebuilds the
 * text, copying valid sequences unchanged and writing U+FFFD for each byte that starts none.
 */
#include "sql/utf8.h"

#include <cstdint>
#include <cstring>

namespace orvane::sql {
namespace {

// Length of the well-formed sequence starting at text[at], or 0 when the bytes
// there do not start one (Unicode table 3-7: no overlongs, no surrogates,
// nothing above U+10FFFF).
size_t sequence_length(std::string_view text, size_t at) {
  // Precondition: at < text.size(). `left` counts the bytes from `at` onward, including the lead,
  // so continuation(i) checks bounds before it reads.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  const size_t left = text.size() - at;
  if (lead < 0x80) return 1;
  auto continuation = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) {
    return i < left && byte(at + i) >= low && byte(at + i) <= high;
  };
  // C0 and C1 are excluded because they could only encode overlong two-byte forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After E0 the second byte must be at least A0, which rules out overlong forms. After ED it
    // must be at most 9F, which keeps out the surrogates. For example, E2 82 AC gives 3.
    const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After F0 the second byte must be at least 90, which rules out overlong forms. After F4 it
    // must be at most 8F, which stops at U+10FFFF.
    const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

// Skips ASCII eight bytes at a time: stored images are megabytes of base64.
size_t skip_ascii(std::string_view text, size_t at) {
  while (at + 8 <= text.size()) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    // The mask tests the top bit of all eight bytes at once. memcpy reads them without any
    // alignment requirement. The first word holding a non-ASCII byte ends the fast loop, and the
    // byte loop below finds its position.
    if ((word & 0x8080808080808080ULL) != 0) break;
    at += 8;
  }
  while (at < text.size() && static_cast<uint8_t>(text[at]) < 0x80) ++at;
  return at;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  size_t at = 0;
  while ((at = skip_ascii(text, at)) < text.size()) {
    const size_t length = sequence_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string repaired;
  // The extra room absorbs a few replacements, since each rejected byte grows to three.
  repaired.reserve(text.size() + 16);
  size_t at = 0;
  while (at < text.size()) {
    const size_t ascii_end = skip_ascii(text, at);
    repaired.append(text.substr(at, ascii_end - at));
    at = ascii_end;
    if (at >= text.size()) break;
    if (const size_t length = sequence_length(text, at); length != 0) {
      repaired.append(text.substr(at, length));
      at += length;
    } else {
      // One replacement is written per rejected byte, and the scan moves on by a single byte. A
      // trailing E2 82 therefore becomes two U+FFFD: E2 lacks its third byte, and 82 is a
      // continuation byte with no lead.
      repaired.append("\xEF\xBF\xBD");
      ++at;
    }
  }
  return repaired;
}

}  // namespace orvane::sql
