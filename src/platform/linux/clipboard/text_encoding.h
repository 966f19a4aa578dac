// Conversions between the text encodings found on X selections.
#pragma once

#include <string>
#include <string_view>

namespace orvane::x11_clipboard {

// Valid UTF-8 comes back unchanged; every maximal ill-formed subsequence is
// replaced by one U+FFFD, the way browsers and ICU do it, so a stray byte
// never swallows the valid characters after it.
std::string sanitize_utf8(std::string_view bytes);

// STRING selections are ISO 8859-1.
std::string latin1_to_utf8(std::string_view latin1);

// For requestors that ask for STRING: characters outside ISO 8859-1 become
// '?'; the text is assumed to be valid UTF-8 already.
std::string utf8_to_latin1(std::string_view utf8);

}  // namespace orvane::x11_clipboard
