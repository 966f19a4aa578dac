// The primary selection (text selected with the mouse) turned into captures:
// a selection that grows or shrinks the one announced just before replaces
// its entry instead of adding another, so selecting a paragraph makes one
// entry, not one per step of the drag.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "clipboard/payload.h"

namespace orvane::clipboard {

// The rule: `next` grows or shrinks `previous` when one of them starts or
// ends with the other (a drag forward keeps the start, a drag backward keeps
// the end) and they differ. Empty texts never count.
bool grows_or_shrinks(std::string_view previous, std::string_view next);

// A selection announced longer ago than this is left alone: "a" selected
// now and "apple" selected a minute later are two entries.
inline constexpr std::chrono::seconds kSelectionJoinWindow{10};

// Remembers the selection announced last; one per process, used by the
// thread that watches the selection.
class SelectionCapture {
 public:
  using Clock = std::chrono::steady_clock;

  // The capture to announce for the selected `text` read at `now`, or
  // nothing when it is the one announced last (or empty). When it grows or
  // shrinks the last one, the capture names it (`replaces`: its hash), and
  // the page drops that entry as it stores this one.
  std::optional<Capture> take(std::string text, Clock::time_point now);

 private:
  std::string last_text_;
  std::string last_hash_;
  Clock::time_point last_at_{};
};

}  // namespace orvane::clipboard
