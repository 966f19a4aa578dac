/*
 * Formats numbers, strings and shell geometry values as text for the diagnostic log. The number
 * forms share two helpers. One names the non-finite values, and one prints the shortest digits
 * that read back to the same double, using to_chars. Positions and sizes print the variant they
 * hold. Logical coordinates go through the debug number form, and physical ones are printed as fmt
 * formats them.
 */
#include "diagnostics/debug_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace orvane::diagnostics {

namespace {

std::string non_finite(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-inf" : "inf";
}

std::string shortest(double value, std::chars_format format) {
  // The longest fixed form of a double has 309 integer digits and a sign.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string display_number(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  // Large values keep all their digits: 1e20 prints as "100000000000000000000".
  return shortest(value, std::chars_format::fixed);
}

std::string debug_number(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  const double magnitude = std::fabs(value);
  // Zero is excluded so it takes the fixed path and prints "0.0". Example: 0.00001 has magnitude
  // below 1e-4 and takes the exponent path.
  if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16)) {
    // to_chars writes "1e+16" and "1.5e-05"; the debug form is "1e16", "1.5e-5".
    std::string text = shortest(value, std::chars_format::scientific);
    const auto e = text.find('e');
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    exponent.erase(0, 1);
    // Leading zeros are removed, but at least one digit is kept: "+16" becomes "16" and "-05"
    // becomes "5" with the minus restored below.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e) + "e" + (negative ? "-" : "") + exponent;
  }
  std::string text = shortest(value, std::chars_format::fixed);
  // A whole value gains a fraction: 2 prints "2" from to_chars, then "2.0".
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string fixed_number(double value, int decimals) {
  if (!std::isfinite(value)) return non_finite(value);
  // fmt rounds to the given number of decimals: 1.25 with 1 decimal prints per fmt's rounding of
  // the exact binary value.
  return fmt::format("{:.{}f}", value, decimals);
}

std::string debug_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string_view debug_button(shell::MouseButton button) {
  switch (button) {
    case shell::MouseButton::Left: return "Left";
    case shell::MouseButton::Right: return "Right";
    case shell::MouseButton::Middle: return "Middle";
  }
  // Reached only for a value outside the three named buttons.
  return "Unknown";
}

std::string debug_position(const shell::Position& position) {
  if (const auto* p = std::get_if<shell::PhysicalPosition>(&position)) {
    return fmt::format("Physical(PhysicalPosition {{ x: {}, y: {} }})", p->x, p->y);
  }
  const auto& l = std::get<shell::LogicalPosition>(position);
  return fmt::format("Logical(LogicalPosition {{ x: {}, y: {} }})", debug_number(l.x), debug_number(l.y));
}

std::string debug_size(const shell::Size& size) {
  if (const auto* p = std::get_if<shell::PhysicalSize>(&size)) {
    return fmt::format("Physical(PhysicalSize {{ width: {}, height: {} }})", p->width, p->height);
  }
  const auto& l = std::get<shell::LogicalSize>(size);
  return fmt::format("Logical(LogicalSize {{ width: {}, height: {} }})", debug_number(l.width), debug_number(l.height));
}

}  // namespace orvane::diagnostics
