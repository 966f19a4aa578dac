#include "platform/linux/clipboard_core/image_decoding.h"

#include "image/png.h"
#include "platform/linux/clipboard_core/bmp.h"

namespace orvane::clipboard_core {

Result<shell::RgbaImage> decode_clipboard_image(std::span<const uint8_t> bytes) {
  if (image::looks_like_png(bytes)) return image::decode_png(bytes);
  if (looks_like_bmp(bytes)) return decode_bmp(bytes);
  return fail("clipboard image is neither PNG nor BMP");
}

}  // namespace orvane::clipboard_core

namespace orvane::clipboard_core {
namespace {

uint64_t read_be32(std::span<const uint8_t> b, size_t at) {
  return (uint64_t{b[at]} << 24) | (uint64_t{b[at + 1]} << 16) | (uint64_t{b[at + 2]} << 8) | b[at + 3];
}

int64_t read_le32(std::span<const uint8_t> b, size_t at) {
  const uint32_t value =
      uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<std::pair<uint64_t, uint64_t>> declared_image_size(std::span<const uint8_t> bytes) {
  // PNG: the signature, then IHDR's length and type, then width and height.
  if (image::looks_like_png(bytes) && bytes.size() >= 24) return std::pair(read_be32(bytes, 16), read_be32(bytes, 20));
  // Bitmap: a 14-byte file header, then the info header's size, width and
  // height (negative for rows stored top-down).
  if (looks_like_bmp(bytes) && bytes.size() >= 26) {
    const int64_t width = read_le32(bytes, 18);
    const int64_t height = read_le32(bytes, 22);
    return std::pair(static_cast<uint64_t>(width < 0 ? -width : width),
                     static_cast<uint64_t>(height < 0 ? -height : height));
  }
  return std::nullopt;
}

}  // namespace orvane::clipboard_core
