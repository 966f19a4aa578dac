/*
 * Decodes uncompressed bitmap files into 8-bit RGBA. The code reads the 14-byte file header and
 * the info header, then checks size, depth, compression, masks, palette and pixel extent against
 * the buffer before it touches any pixel. After that it copies rows bottom-up or top-down into a
 * new image. Each pixel is converted by palette lookup, BGR byte swap or bit-field masks.
 */
#include "platform/linux/clipboard_core/bmp.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

#include "image/limits.h"

namespace orvane::clipboard_core {
namespace {

// The fixed file header comes first: "BM", the file size and reserved fields, then the pixel data
// offset at byte 10.
constexpr size_t kFileHeaderSize = 14;
// Smallest accepted info header; every field read through `info` lies inside it.
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitfields = 3;
// Same ceiling as the PNG decoder: a hostile owner may claim any size.
constexpr int64_t kMaxSide = 1 << 16;

// Little-endian readers; callers check the length first, so the indices stay in range.
uint32_t u32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t u16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
int32_t i32(std::span<const uint8_t> b, size_t at) { return static_cast<int32_t>(u32(b, at)); }

// One colour channel described by a bit mask, widened to 8 bits.
struct Channel {
  // `max` is the mask's value once shifted down. A 6-bit mask 0x0000FC00 gives shift 10 and max
  // 63, so a raw 63 reads as 63*255/63 = 255.
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    // An absent channel keeps max at 0, and read() returns before it would divide by it.
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  bool present() const { return mask != 0; }
  uint8_t read(uint32_t pixel) const {
    if (!present()) return 0;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
  }
};

// The mask is shifted down to bit 0, and it is contiguous when adding one carries past every set
// bit. 0x0FF0 becomes 0xFF, and 0xFF & 0x100 = 0, so it passes. 0x0F0F gives 0xF0F & 0xF10 =
// 0xF00, so it fails.
bool contiguous(uint32_t mask) {
  if (mask == 0) return true;
  const uint32_t bits = mask >> std::countr_zero(mask);
  return (bits & (bits + 1)) == 0;
}

}  // namespace

bool looks_like_bmp(std::span<const uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

Result<shell::RgbaImage> decode_bmp(std::span<const uint8_t> bmp) {
  if (!looks_like_bmp(bmp)) return fail("BMP decode: not a bitmap file");
  if (bmp.size() < kFileHeaderSize + kInfoHeaderSize) return fail("BMP decode: truncated header");
  const uint32_t pixel_offset = u32(bmp, 10);
  const uint32_t header_size = u32(bmp, kFileHeaderSize);
  // The info header must be at least the plain 40 bytes and must end inside the buffer, so every
  // read through `info` stays within it.
  if (header_size < kInfoHeaderSize || header_size > bmp.size() - kFileHeaderSize) {
    return fail("BMP decode: unsupported header");
  }
  const auto info = bmp.subspan(kFileHeaderSize);
  const int64_t width = i32(info, 4);
  const int64_t signed_height = i32(info, 8);
  const uint16_t planes = u16(info, 12);
  const uint16_t bits = u16(info, 14);
  const uint32_t compression = u32(info, 16);
  const uint32_t palette_count = u32(info, 32);

  // A negative height marks rows stored top-down; its magnitude is the real height.
  const bool top_down = signed_height < 0;
  const int64_t height = top_down ? -signed_height : signed_height;
  if (planes != 1) return fail("BMP decode: bad plane count");
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return fail("BMP decode: bad image size");
  // Width times height must also pass the shared pixel limit, and its error is passed on
  // unchanged.
  if (auto fits = image::check_pixel_limit(uint64_t(width), uint64_t(height)); !fits) {
    return std::unexpected(fits.error());
  }
  if (bits != 8 && bits != 24 && bits != 32) return fail("BMP decode: unsupported bit depth");
  // Bit-field masks are accepted only with 32-bit pixels; every other depth must be plain RGB.
  if (compression != kCompressionRgb && !(compression == kCompressionBitfields && bits == 32)) {
    return fail("BMP decode: unsupported compression");
  }

  // Masks live inside V4/V5 headers, or right after a plain info header.
  uint32_t red_mask = 0x00FF0000, green_mask = 0x0000FF00, blue_mask = 0x000000FF, alpha_mask = 0;
  if (compression == kCompressionBitfields) {
    // The three colour masks follow the 40-byte info header, so those 12 bytes must be present.
    if (kFileHeaderSize + kInfoHeaderSize + 12 > bmp.size()) return fail("BMP decode: truncated masks");
    red_mask = u32(info, 40);
    green_mask = u32(info, 44);
    blue_mask = u32(info, 48);
    // The alpha mask is read only when the header is long enough to carry it.
    if (header_size >= 56) alpha_mask = u32(info, 52);
    if (!red_mask || !green_mask || !blue_mask || !contiguous(red_mask) || !contiguous(green_mask) ||
        !contiguous(blue_mask) || !contiguous(alpha_mask)) {
      return fail("BMP decode: bad colour masks");
    }
  }

  std::vector<std::array<uint8_t, 4>> palette;
  if (bits == 8) {
    // A count of 0 means the full 256 entries.
    const size_t count = palette_count == 0 ? 256 : palette_count;
    if (count > 256) return fail("BMP decode: bad palette size");
    const size_t palette_at = kFileHeaderSize + header_size;
    if (palette_at + count * 4 > bmp.size()) return fail("BMP decode: truncated palette");
    for (size_t i = 0; i < count; ++i) {
      const auto* entry = &bmp[palette_at + i * 4];
      // Entries are stored blue, green, red, reserved; the reserved byte is replaced with opaque
      // alpha.
      palette.push_back({entry[2], entry[1], entry[0], 255});
    }
  }

  // Rows are padded to 4 bytes. At 24 bits and width 3: (72 + 31) / 32 * 4 = 12 bytes.
  const uint64_t stride = (uint64_t(bits) * uint64_t(width) + 31) / 32 * 4;
  // The offset is checked first so the subtraction cannot wrap. With each side at most 65536,
  // stride times height fits easily in 64 bits.
  if (pixel_offset > bmp.size() || stride * uint64_t(height) > bmp.size() - pixel_offset) {
    return fail("BMP decode: truncated pixel data");
  }

  const Channel red(red_mask), green(green_mask), blue(blue_mask), alpha(alpha_mask);
  shell::RgbaImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.pixels.resize(size_t(width) * size_t(height) * 4);
  // A 32-bit bitmap without an alpha mask keeps an unused fourth byte that
  // writers fill with anything; only trust it when some pixel is not zero,
  // otherwise the whole picture would come out transparent.
  const bool unmasked_32 = bits == 32 && compression == kCompressionRgb;
  bool any_alpha = false;

  for (int64_t y = 0; y < height; ++y) {
    // Bottom-up files store the last picture row first, so output row 0 comes from stored row
    // height-1.
    const int64_t source_row = top_down ? y : height - 1 - y;
    const uint8_t* row = &bmp[pixel_offset + size_t(source_row) * stride];
    uint8_t* out = &image.pixels[size_t(y) * size_t(width) * 4];
    for (int64_t x = 0; x < width; ++x, out += 4) {
      if (bits == 8) {
        const uint8_t index = row[x];
        // The palette may hold fewer than 256 entries, so each index is checked.
        if (index >= palette.size()) return fail("BMP decode: palette index out of range");
        std::copy(palette[index].begin(), palette[index].end(), out);
      } else if (bits == 24) {
        const uint8_t* p = row + x * 3;
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
      } else if (unmasked_32) {
        const uint8_t* p = row + x * 4;
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
        any_alpha = any_alpha || p[3] != 0;
      } else {
        const uint8_t* p = row + x * 4;
        // Assembled little-endian, so the masks apply as they were read from the header.
        const uint32_t pixel = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        out[0] = red.read(pixel), out[1] = green.read(pixel), out[2] = blue.read(pixel);
        // Without an alpha mask every pixel is opaque.
        out[3] = alpha.present() ? alpha.read(pixel) : 255;
      }
    }
  }
  // Every fourth byte was zero, so each pixel is set opaque.
  if (unmasked_32 && !any_alpha) {
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  }
  return image;
}

}  // namespace orvane::clipboard_core
