/*
 * Validates and repairs UTF-8 by skipping ASCII runs a word at a time and classifying each
 * non-ASCII sequence with utf8_sequence_at, which checks the allowed ranges of the lead and second
 * bytes. is_valid_utf8 stops at the first incomplete sequence. to_valid_utf8 copies valid
 * stretches whole and puts one replacement character in place of each ill-formed subpart.
 * code_point_prefix_if_longer counts code points by their lead bytes only.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace orvane::base {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Skips ASCII eight bytes at a time: clipboard text is mostly ASCII and
// stored images are megabytes of base64.
size_t skip_ascii(std::string_view text, size_t at) {
  while (at + 8 <= text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    // Any byte with its high bit set ends the word scan; the byte loop then stops exactly at it.
    if ((word & 0x8080808080808080ULL) != 0) break;
    at += 8;
  }
  while (at < text.size() && static_cast<uint8_t>(text[at]) < 0x80) ++at;
  return at;
}

}  // namespace

Utf8Sequence utf8_sequence_at(std::string_view text, size_t at) {
  // Needs at < text.size(); later bytes are read only after the bounds check in the loop.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {.length = 1, .complete = true};

  size_t needed = 0;
  uint8_t second_low = 0x80;
  uint8_t second_high = 0xBF;
  // Continuation bytes, 0xC0 and 0xC1 (which could only start overlong forms) and 0xF5 and above
  // all fall to the one-byte invalid case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 3;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 4;
    if (lead == 0xF0) second_low = 0x90;   // no overlong forms
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {.length = 1, .complete = false};
  }

  for (size_t length = 1; length < needed; ++length) {
    // A sequence cut off by the end of the text spans the bytes present: E2 82 at the very end
    // gives length 2, incomplete.
    if (at + length >= text.size()) return {.length = length, .complete = false};
    const uint8_t low = length == 1 ? second_low : 0x80;
    const uint8_t high = length == 1 ? second_high : 0xBF;
    // ED A0 fails here since A0 is above 9F, giving length 1, so A0 is examined again as a
    // sequence of its own.
    if (byte(length) < low || byte(length) > high) return {.length = length, .complete = false};
  }
  return {.length = needed, .complete = true};
}

bool is_valid_utf8(std::string_view text) {
  size_t at = 0;
  while ((at = skip_ascii(text, at)) < text.size()) {
    const Utf8Sequence sequence = utf8_sequence_at(text, at);
    if (!sequence.complete) return false;
    at += sequence.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size());
  // Valid stretches are copied whole.
  size_t clean_from = 0;
  size_t at = 0;
  while ((at = skip_ascii(text, at)) < text.size()) {
    const Utf8Sequence sequence = utf8_sequence_at(text, at);
    if (!sequence.complete) {
      repaired.append(text.substr(clean_from, at - clean_from));
      repaired.append(kReplacement);
      // Resumes after the subpart: E2 82 followed by 'A' becomes U+FFFD then 'A'.
      clean_from = at + sequence.length;
    }
    at += sequence.length;
  }
  repaired.append(text.substr(clean_from));
  return repaired;
}

std::optional<std::string> code_point_prefix_if_longer(std::string_view text, size_t max_code_points) {
  size_t code_points = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes 10xxxxxx are skipped; in valid text every other byte starts a code point.
    // With a limit of 1, "é!" returns "é" when the lead of '!' is reached at index 2.
    const bool starts_code_point = (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
    if (!starts_code_point) continue;
    if (code_points == max_code_points) return std::string(text.substr(0, i));
    ++code_points;
  }
  return std::nullopt;
}

}  // namespace orvane::base
