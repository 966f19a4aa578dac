/*
 * Turns each new selection text into a text capture. It remembers the last text, its hash and its
 * time, so that a selection dragged larger or smaller within the join window is marked as
 * replacing the previous capture.
 */
#include "clipboard/selection_capture.h"

#include <memory>

#include "base/sha256.h"
#include "base/utf8.h"

namespace orvane::clipboard {

// Empty or equal texts never count. Otherwise one text must be a prefix or suffix of the other:
// "abc" to "abcd" grows, "abcd" to "bcd" shrinks.
bool grows_or_shrinks(std::string_view previous, std::string_view next) {
  if (previous.empty() || next.empty() || previous == next) return false;
  return next.starts_with(previous) || next.ends_with(previous) || previous.starts_with(next) ||
         previous.ends_with(next);
}

std::optional<Capture> SelectionCapture::take(std::string text, Clock::time_point now) {
  if (!base::is_valid_utf8(text)) text = base::to_valid_utf8(text);
  // Text with NUL characters is refused as on the clipboard: it would be
  // cut short when stored.
  if (text.empty() || text.find('\0') != std::string::npos || text == last_text_) return std::nullopt;
  std::string hash = base::sha256_hex(text);
  const bool replaces =
      !last_text_.empty() && now - last_at_ < kSelectionJoinWindow && grows_or_shrinks(last_text_, text);
  auto shared = std::make_shared<const std::string>(text);
  Capture capture = Capture::text(std::move(shared), hash);
  capture.set_selection(replaces ? std::optional<std::string>(last_hash_) : std::nullopt);
  last_text_ = std::move(text);
  last_hash_ = std::move(hash);
  last_at_ = now;
  return capture;
}

}  // namespace orvane::clipboard
