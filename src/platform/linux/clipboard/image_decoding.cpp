/*
 * Picks a decoder for clipboard image bytes by their leading signature: PNG first, then BMP, and
 * otherwise an error.
 */
#include "platform/linux/clipboard/image_decoding.h"

#include "image/png.h"
#include "platform/linux/clipboard/bmp.h"

namespace orvane::x11_clipboard {

Result<shell::RgbaImage> decode_clipboard_image(std::span<const uint8_t> bytes) {
  if (image::looks_like_png(bytes)) return image::decode_png(bytes);
  if (looks_like_bmp(bytes)) return decode_bmp(bytes);
  return fail("clipboard image is neither PNG nor BMP");
}

}  // namespace orvane::x11_clipboard
