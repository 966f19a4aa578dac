// What we put on the clipboard: the text, or the image together with its PNG
// encoding (made once, before ownership is taken, so requests are answered
// without delay). Shared, so that a transfer still running after we lose the
// selection keeps its bytes alive.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/rich_formats.h"
#include "shell/geometry.h"

namespace orvane::x11_clipboard {

struct OfferedContent {
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const shell::RgbaImage> image;
  std::shared_ptr<const std::vector<uint8_t>> png;
  // Offered beside the text, each under its own target, byte for byte.
  std::vector<clipboard::NamedFormat> formats;

  // The bytes offered under `target` among the formats, or null.
  std::shared_ptr<const std::string> format(std::string_view target) const {
    for (const auto& format : formats) {
      if (format.target == target) return format.bytes;
    }
    return nullptr;
  }

  bool is_text() const { return text != nullptr; }
};

// Bytes that stay valid as long as their keeper does.
struct SharedBytes {
  std::shared_ptr<const void> keeper;
  std::span<const uint8_t> view;
};

}  // namespace orvane::x11_clipboard
