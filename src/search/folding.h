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

// True when every character of `text` that is not ASCII folds to one
// character that is not ASCII either (ill-formed bytes stay as they are):
// then an ASCII word occurs in the folded text exactly where, letters in any
// case, it occurs in the text itself, and the words around it hold as many
// characters, ASCII ones equal without case and no other one equal to an
// ASCII one. False for "ß", "ﬁ", the Kelvin sign, "İ" and the like.
bool folds_apart_from_ascii(std::string_view text);

}  // namespace orvane::search
