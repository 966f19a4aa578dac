// Keeping the clipboard: the content the monitor captured last and the serial
// it was read at. When the owner of that very content quits and leaves the
// clipboard empty, the service offers it itself; an older capture never
// stands in for a copy that was not read (paused, secret, refused).
// Service thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "clipboard/clipboard.h"

namespace orvane::clipboard_core {

class KeptContent {
 public:
  void keep(std::optional<clipboard::Clipboard::KeptContent> content, uint64_t serial) {
    if (content && !content->text && !content->png) content.reset();
    content_ = std::move(content);
    serial_ = serial;
  }

  void forget() { content_.reset(); }

  // What to offer once the clipboard became empty, `ended` being the serial
  // that change ended: only the content read at that very serial.
  const clipboard::Clipboard::KeptContent* for_empty_clipboard_after(uint64_t ended) const {
    return content_ && serial_ == ended ? &*content_ : nullptr;
  }

 private:
  std::optional<clipboard::Clipboard::KeptContent> content_;
  uint64_t serial_ = 0;
};

}  // namespace orvane::clipboard_core
