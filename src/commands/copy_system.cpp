// The commands on the system clipboard. Apart from copy.cpp so that tests,
// which link no platform layer, never need open_system_clipboard().
#include "commands/copy.h"

namespace orvane::commands {

Status copy_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                         const std::string& content_type) {
  return copy_to_clipboard(flags, content, content_type, clipboard::open_system_clipboard);
}

Status copy_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                         const std::string& content_type, const OfferedFormats& formats) {
  return copy_to_clipboard(flags, content, content_type, formats, clipboard::open_system_clipboard);
}

Status copy_image_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content, uint64_t width,
                               uint64_t height) {
  return copy_image_to_clipboard(flags, content, width, height, clipboard::open_system_clipboard);
}

}  // namespace orvane::commands
