// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace orvane::clipboard {

std::string base64_encode(std::span<const uint8_t> bytes);

// Strict: accepts exactly what base64_encode produces. Anything else (another
// alphabet, blanks or line breaks, missing or extra padding, non-zero bits
// left over in the last character) is an error that says what is wrong and
// where, because the text usually comes from a database the user may have
// edited.
Result<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace orvane::clipboard
