/*
 * Matches a type name against the fixed hint list, and reads a value as "secret" once its trailing
 * NUL, CR and LF bytes are trimmed.
 */
#include "clipboard/secret_hint.h"

#include <algorithm>

namespace orvane::clipboard {

bool is_secret_hint_type(std::string_view type) {
  return std::ranges::find(kSecretHintTypes, type) != kSecretHintTypes.end();
}

bool hint_says_secret(std::string_view value) {
  while (!value.empty() && (value.back() == '\0' || value.back() == '\n' || value.back() == '\r')) {
    value.remove_suffix(1);
  }
  return value == "secret";
}

}  // namespace orvane::clipboard
