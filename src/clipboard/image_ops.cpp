/*
 * Turns raw RGBA clipboard pixels into a fingerprint, a full PNG and a thumbnail, the last two as
 * base64 text for the event. check_size checks the size against the buffer before either encoder
 * reads it, so both work only on the first width*height*4 bytes. The thumbnail path gets its
 * target from thumbnail_size, resizes by area averaging and encodes with Small effort, while the
 * full image is encoded with Fast effort. Exceptions thrown while encoding or resizing become
 * nothing rather than leaving the function.
 */
#include "clipboard/image_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "base/sha256.h"
#include "clipboard/base64.h"
#include "image/png.h"
#include "image/resize.h"

namespace orvane::clipboard {
namespace {

// Byte i holds bits 8i to 8i+7, so the digest does not depend on the host's byte order. For
// example, 2 becomes 02 00 00 00 00 00 00 00.
std::array<uint8_t, 8> little_endian(uint64_t value) {
  std::array<uint8_t, 8> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

struct CheckedSize {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t bytes = 0;
};

// A size the encoders can work with: non-zero, each side fits 32 bits (a
// wider value is refused rather than silently truncated into another size),
// and the buffer holds every pixel.
std::optional<CheckedSize> check_size(std::span<const uint8_t> pixels, uint64_t width, uint64_t height) {
  constexpr uint64_t kMaxSide = std::numeric_limits<uint32_t>::max();
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  uint64_t bytes = 0;
  // width*4 cannot overflow once width fits 32 bits, so only the product with height needs
  // checking. For example, 2x3 needs 24 bytes, and a 20-byte buffer is refused.
  if (__builtin_mul_overflow(width * 4, height, &bytes)) return std::nullopt;
  if (bytes > pixels.size()) return std::nullopt;
  // Both sides were checked against the 32-bit maximum and bytes is no larger than the span, so
  // the casts keep their values.
  return CheckedSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<size_t>(bytes)};
}

std::optional<std::string> encode_base64_png(const shell::RgbaImage& image, image::PngEffort effort) {
  Result<std::vector<uint8_t>> png = image::encode_png(image, effort);
  if (!png) return std::nullopt;
  return base64_encode(*png);
}

}  // namespace

// Unlike the encoders, this hashes the whole buffer, including any bytes past width*height*4.
std::string compute_image_hash(std::span<const uint8_t> pixels, uint64_t width, uint64_t height) {
  base::Sha256 hash;
  hash.update(little_endian(width));
  hash.update(little_endian(height));
  hash.update(pixels);
  return hash.hex_digest();
}

shell::PhysicalSize thumbnail_size(uint64_t width, uint64_t height) {
  // The side that needs the most shrinking sets the ratio. For 400x100 the ratio is min(0.2, 0.8)
  // = 0.2, giving 80x20; for 1000x1 the ratio is 0.08, and the short side rounds to 0 before it is
  // clamped up to 1.
  const double ratio = std::min(double{kThumbnailSide} / static_cast<double>(width),
                                double{kThumbnailSide} / static_cast<double>(height));
  const auto side = [ratio](uint64_t length) {
    const double scaled = std::round(static_cast<double>(length) * ratio);
    return static_cast<uint32_t>(std::clamp(scaled, 1.0, double{kThumbnailSide}));
  };
  return {side(width), side(height)};
}

// Both encoders run on the monitor thread, where an exception would cost
// the poll; running out of memory on a huge image is just another failure.
std::optional<std::vector<uint8_t>> rgba_to_png(std::span<const uint8_t> pixels, uint64_t width, uint64_t height) try {
  const std::optional<CheckedSize> size = check_size(pixels, width, height);
  if (!size) return std::nullopt;
  Result<std::vector<uint8_t>> png =
      image::encode_png(pixels.first(size->bytes), size->width, size->height, image::PngEffort::Fast);
  if (!png) return std::nullopt;
  return std::move(*png);
} catch (const std::exception&) {
  return std::nullopt;
}

std::optional<std::string> rgba_to_png_base64(std::span<const uint8_t> pixels, uint64_t width, uint64_t height) {
  std::optional<std::vector<uint8_t>> png = rgba_to_png(pixels, width, height);
  if (!png) return std::nullopt;
  return base64_encode(*png);
}

std::optional<std::string> generate_thumbnail_base64(std::span<const uint8_t> pixels, uint64_t width,
                                                     uint64_t height) try {
  const std::optional<CheckedSize> size = check_size(pixels, width, height);
  if (!size) return std::nullopt;
  // The original 64-bit sizes are passed here; check_size has already bounded them to 32 bits.
  const shell::PhysicalSize target = thumbnail_size(width, height);
  Result<shell::RgbaImage> thumbnail =
      image::resize_area_average(pixels.first(size->bytes), size->width, size->height, target.width, target.height);
  if (!thumbnail) return std::nullopt;
  return encode_base64_png(*thumbnail, image::PngEffort::Small);
} catch (const std::exception&) {
  return std::nullopt;
}

}  // namespace orvane::clipboard
