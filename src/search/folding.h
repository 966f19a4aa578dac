// Full Unicode case folding (ß = ss, MÜNCHEN = münchen) that remembers where
// each folded byte came from, so a match found in the folded text can be
// marked in the original.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::search {

struct FoldedText {
  std::string text;
  // origin[i]: the byte offset in the original of the character that folded
  // byte i belongs to; one extra entry holds the original's length.
  std::vector<size_t> origin;
};

// ASCII bytes fold through a table; other characters through ICU's full
// case folding. Ill-formed UTF-8 bytes pass through unchanged.
FoldedText fold_with_origins(std::string_view text);

// The folded text alone (no origin table).
std::string fold_case(std::string_view text);

// The same into `out` (replacing what it held), so a caller folding many
// texts reuses one buffer.
void fold_case_into(std::string_view text, std::string& out);

bool is_ascii(std::string_view text);

}  // namespace orvane::search
