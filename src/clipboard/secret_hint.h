// How an owner marks its content as secret: password managers offer one of
// these types with the value "secret", so that clipboard histories leave the
// content out. One list and one reading of the value for every clipboard
// path (X11 targets and Wayland MIME types carry the same names).
#pragma once

#include <array>
#include <string_view>

namespace orvane::clipboard {

inline constexpr std::array<std::string_view, 2> kSecretHintTypes{"x-kde-passwordManagerHint",
                                                                  "text/x-kde-passwordManagerHint"};

bool is_secret_hint_type(std::string_view type);

// True when a hint's value says "secret". Owners end the word in different
// ways (a C string's NUL, a line's newline, both): trailing NULs and line
// ends are ignored, anything else must match exactly.
bool hint_says_secret(std::string_view value);

}  // namespace orvane::clipboard
