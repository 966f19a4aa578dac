// What we put on the clipboard: the text, or the image together with its PNG
// encoding (made once, before ownership is taken, so requests are answered
// without delay). Shared, so that a transfer still running after we lose the
// selection keeps its bytes alive.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shell/geometry.h"

namespace orvane::x11_clipboard {

struct OfferedContent {
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const shell::RgbaImage> image;
  std::shared_ptr<const std::vector<uint8_t>> png;

  bool is_text() const { return text != nullptr; }
};

// Bytes that stay valid as long as their keeper does.
struct SharedBytes {
  std::shared_ptr<const void> keeper;
  std::span<const uint8_t> view;
};

}  // namespace orvane::x11_clipboard
