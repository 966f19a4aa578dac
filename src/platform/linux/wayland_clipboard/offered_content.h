// Content we put on the clipboard ourselves: the bytes for each MIME type we
// offer, kept in memory so that every request is answered at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::wayland_clipboard {

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

struct OfferedContent {
  // In order of preference; every type of one kind shares the same bytes.
  std::vector<std::pair<std::string, Bytes>> types;

  Bytes bytes_for(std::string_view mime_type) const {
    for (const auto& [type, bytes] : types) {
      if (type == mime_type) return bytes;
    }
    return nullptr;
  }
};

// The names text goes by: the MIME types first, then the X11 target names
// that applications running through XWayland still ask for.
inline const std::vector<std::string>& text_mime_types() {
  static const std::vector<std::string> types{"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING",
                                              "TEXT"};
  return types;
}

inline constexpr const char* kPngMimeType = "image/png";

}  // namespace orvane::wayland_clipboard
