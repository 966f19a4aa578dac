/*
 * Writes nlohmann::json values as compact JSON text by walking the value recursively into one
 * string, reserved up front from a rough size estimate. Strings go through append_json_string,
 * which repairs invalid UTF-8 first, then append_escaped. That function finds the next byte
 * needing an escape eight bytes at a time and copies each clean run whole. Integers are written
 * with std::to_chars, while floats and binary values fall back to dump().
 */
#include "base/json_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/utf8.h"

namespace orvane::base {
namespace {

bool needs_escape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

// Whether any of the eight bytes in `word` is below 0x20, '"' or '\\'.
bool word_needs_escape(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  const auto has_zero_byte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  // Subtracting 0x20 from every byte sets a byte's high bit, with ~word also set there, when that
  // byte is below 0x20; XOR with a repeated '"' or '\\' turns a matching byte into zero, which
  // has_zero_byte detects. Bytes at or above 0x80 are never flagged. A word flagged without a real
  // match only sends the scan to the exact byte loop.
  const bool has_control = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
  return has_control || has_zero_byte(word ^ (kOnes * '"')) || has_zero_byte(word ^ (kOnes * '\\'));
}

// The first index at or after `at` whose byte needs an escape, or the size.
size_t next_escape(std::string_view text, size_t at) {
  // Stops at the first word that may hold such a byte; the byte loop below then finds its exact
  // position, and also covers the last fewer than eight bytes.
  while (at + 8 <= text.size()) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if (word_needs_escape(word)) break;
    at += 8;
  }
  while (at < text.size() && !needs_escape(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

void append_escaped(std::string& out, std::string_view text) {
  out += '"';
  size_t run_start = 0;
  // Each iteration handles one byte needing an escape at i; the run before it, from run_start, is
  // copied in one append. For a"b, i is 1: 'a' is copied, \" appended, and the final append copies
  // 'b'.
  for (size_t i = next_escape(text, 0); i < text.size(); i = next_escape(text, i + 1)) {
    const auto byte = static_cast<unsigned char>(text[i]);
    out.append(text.substr(run_start, i - run_start));
    run_start = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      }
    }
  }
  out.append(text.substr(run_start));
  out += '"';
}

template <class Integer>
void append_integer(std::string& out, Integer number) {
  // 24 characters hold any int64_t or uint64_t in decimal (at most 20 digits and a sign).
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  out.append(buffer, end);
}

void append(std::string& out, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::object: {
      out += '{';
      bool first = true;
      // Keys are escaped like any string, so a key with invalid UTF-8 is repaired too.
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, key);
        out += ':';
        append(out, member);
      }
      out += '}';
      break;
    }
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        append(out, element);
      }
      out += ']';
      break;
    }
    case Type::string: append_json_string(out, value.get_ref<const std::string&>()); break;
    case Type::number_integer: append_integer(out, value.get<int64_t>()); break;
    case Type::number_unsigned: append_integer(out, value.get<uint64_t>()); break;
    // Shortest round-trip form, and null for NaN and infinities, as dump().
    case Type::number_float: out += value.dump(); break;
    case Type::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Type::binary: out += value.dump(); break;
    case Type::null:
    case Type::discarded: out += "null"; break;
  }
}

size_t estimate_size(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array: {
      // Only a guess: 2 for the brackets and 16 per element for separators, quotes and an object's
      // key, whose length is not counted; every scalar but a string counts as 8.
      size_t size = 2;
      for (const auto& element : value) size += estimate_size(element) + 16;
      return size;
    }
    case nlohmann::json::value_t::string: return value.get_ref<const std::string&>().size() + 2;
    default: return 8;
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  // The check alone is cheap on valid text, so the copy made by to_valid_utf8 is paid only for
  // broken text.
  if (base::is_valid_utf8(text)) {
    append_escaped(out, text);
  } else {
    append_escaped(out, base::to_valid_utf8(text));
  }
}

std::string to_json_text(const nlohmann::json& value) {
  std::string out;
  // One allocation for a listing of images instead of a dozen doublings.
  out.reserve(estimate_size(value));
  append(out, value);
  return out;
}

}  // namespace orvane::base
