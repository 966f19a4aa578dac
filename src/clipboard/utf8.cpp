#include "clipboard/utf8.h"

#include <cstdint>

namespace orvane::clipboard {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How many bytes of a sequence start at `i` are well formed (Unicode's
// table of well-formed byte sequences), and whether they make a complete
// character. A lone ASCII byte counts as a complete sequence of one.
struct Sequence {
  size_t length = 0;
  bool complete = false;
};

Sequence scan_sequence(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {1, true};

  size_t needed = 0;
  uint8_t second_low = 0x80, second_high = 0xBF;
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
    return {1, false};
  }

  size_t length = 1;
  for (; length < needed; ++length) {
    if (i + length >= text.size()) return {length, false};
    const uint8_t low = length == 1 ? second_low : 0x80;
    const uint8_t high = length == 1 ? second_high : 0xBF;
    if (byte(length) < low || byte(length) > high) return {length, false};
  }
  return {needed, true};
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // ASCII runs are by far the common case.
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Sequence sequence = scan_sequence(text, i);
    if (!sequence.complete) return false;
    i += sequence.length;
  }
  return true;
}

std::string to_valid_utf8(std::string text) {
  if (is_valid_utf8(text)) return text;
  std::string repaired;
  repaired.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    const Sequence sequence = scan_sequence(text, i);
    if (sequence.complete) {
      repaired.append(text, i, sequence.length);
    } else {
      repaired.append(kReplacement);
    }
    i += sequence.length;
  }
  return repaired;
}

std::optional<std::string> code_point_prefix_if_longer(std::string_view text, size_t max_code_points) {
  size_t code_points = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts_code_point = (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
    if (!starts_code_point) continue;
    if (code_points == max_code_points) return std::string(text.substr(0, i));
    ++code_points;
  }
  return std::nullopt;
}

}  // namespace orvane::clipboard
