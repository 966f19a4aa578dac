// Conversions between the text encodings found on X selections. UTF-8 text
// is repaired with base::to_valid_utf8.
#pragma once

#include <string>
#include <string_view>

namespace orvane::x11_clipboard {

// STRING selections are ISO 8859-1.
std::string latin1_to_utf8(std::string_view latin1);

// For requestors that ask for STRING: characters outside ISO 8859-1 become
// '?'; the text is assumed to be valid UTF-8 already.
std::string utf8_to_latin1(std::string_view utf8);

}  // namespace orvane::x11_clipboard
