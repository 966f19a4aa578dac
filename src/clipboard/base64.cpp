/*
 * Converts between bytes and standard base64 with padding always written. Decoding first checks
 * every character, the padding and the length, then unpacks six bits at a time through a table
 * built at compile time. It refuses any text the encoder could not have produced.
 */
#include "clipboard/base64.h"

#include <fmt/format.h>
#include <array>

namespace orvane::clipboard {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kNotInAlphabet = -1;

// Every byte maps to -1 except the 64 alphabet characters, which map to their index. '=' stays -1,
// so padding is found by its position, not by the table.
constexpr std::array<int8_t, 256> make_values() {
  std::array<int8_t, 256> values{};
  values.fill(kNotInAlphabet);
  for (size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return values;
}
constexpr std::array<int8_t, 256> kValues = make_values();

// Blanks and line breaks are named by kind, printable ASCII is quoted, and anything else is shown
// in hex, such as byte 0x00.
std::string describe_character(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\n' || c == '\r') return "a line break";
  if (c == ' ' || c == '\t') return "a blank";
  if (byte >= 0x21 && byte < 0x7f) return fmt::format("'{}'", c);
  return fmt::format("byte 0x{:02x}", byte);
}

}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Four characters per started group of three bytes: 5 bytes reserve (5+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back(kAlphabet[group & 63]);
  }
  const size_t rest = bytes.size() - i;
  // A lone last byte gives two characters and "=="; two bytes give three characters and "=".
  if (rest == 1) {
    const uint32_t group = uint32_t{bytes[i]} << 16;
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.append("==");
  } else if (rest == 2) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

Result<std::vector<uint8_t>> base64_decode(std::string_view text) {
  // Padding may only close the text, so it is located first; every other
  // character must then be in the alphabet.
  size_t padding = 0;
  while (padding < text.size() && padding < 3 && text[text.size() - 1 - padding] == '=') ++padding;
  // '=' is counted from the end but counting stops at three. So "====" is reported as padding at
  // position 0 before the end, and "Q===" as too much padding.
  const size_t data_length = text.size() - padding;

  for (size_t i = 0; i < data_length; ++i) {
    const char c = text[i];
    if (c == '=') return fail(fmt::format("Invalid base64: padding '=' at position {} before the end", i));
    if (kValues[static_cast<uint8_t>(c)] == kNotInAlphabet) {
      return fail(
          fmt::format("Invalid base64: {} at position {} is not in the standard alphabet", describe_character(c), i));
    }
  }
  if (padding == 3) return fail("Invalid base64: too much '=' padding");
  // Once the length is a multiple of four and there are at most two '=', the data ends 0, 3 or 2
  // characters past a whole group, and each of these yields whole bytes.
  if (text.size() % 4 != 0) {
    return fail(
        fmt::format("Invalid base64: length {} is not a multiple of 4 (missing or wrong '=' padding)", text.size()));
  }

  std::vector<uint8_t> bytes;
  bytes.reserve(data_length / 4 * 3 + 2);
  uint32_t accumulator = 0;
  int bits = 0;
  for (size_t i = 0; i < data_length; ++i) {
    // Each character adds 6 bits, and a byte is emitted once 8 are held. The used bits are then
    // masked off, so the accumulator never exceeds 12 bits.
    accumulator = (accumulator << 6) | static_cast<uint32_t>(kValues[static_cast<uint8_t>(text[i])]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(accumulator >> bits));
      accumulator &= (1u << bits) - 1;
    }
  }
  // The bits left over (4 after two characters of a group, 2 after three) must be zero. "QQ=="
  // decodes to 0x41 with 0000 left, while "QR==" would give the same byte and is refused.
  if (accumulator != 0) {
    return fail(
        fmt::format("Invalid base64: the last character at position {} has non-zero trailing bits", data_length - 1));
  }
  return bytes;
}

}  // namespace orvane::clipboard
