/*
 * Builds RGBA test images and turns them into byte strings for clipboard owners to offer.
 * make_test_image fills the pixels, encode_test_bmp writes a BMP by hand (file header, info
 * header, padded rows), and png_bytes hands the image to the project's PNG encoder.
 */
#include "support/test_images.h"

#include <stdexcept>

#include "image/png.h"

namespace orvane::test_support {
namespace {

// Little-endian, as every BMP header field is.
void put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

shell::RgbaImage make_test_image(uint32_t width, uint32_t height, bool noisy, uint32_t seed) {
  shell::RgbaImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  // The seed picks the noise sequence, so equal seeds give equal images.
  uint32_t state = seed * 2654435761u + 1;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(size_t(y) * width + x) * 4];
      if (noisy) {
        state = state * 1664525u + 1013904223u;
        // A gradient with random low bits: the way a photo's grain defeats
        // compression, at a fraction of the cost of pure noise.
        p[0] = static_cast<uint8_t>((x & 0xFE) | ((state >> 24) & 1));
        p[1] = static_cast<uint8_t>((y & 0xFE) | ((state >> 20) & 1));
        p[2] = static_cast<uint8_t>(((x + y) & 0xFE) | ((state >> 16) & 1));
        // Alpha is 254 or 255: nearly opaque, yet its low bit still varies.
        p[3] = static_cast<uint8_t>(0xFE | ((state >> 12) & 1));
      } else {
        p[0] = static_cast<uint8_t>(x * 7 + seed);
        p[1] = static_cast<uint8_t>(y * 5);
        p[2] = static_cast<uint8_t>((x ^ y) * 3);
        // Values wrap at 256; alpha runs from 56 to 255, so it is never uniform.
        p[3] = static_cast<uint8_t>(255 - ((x + y) % 200));
      }
    }
  }
  return image;
}

std::string encode_test_bmp(const shell::RgbaImage& image, bool with_alpha) {
  const uint32_t bits = with_alpha ? 32 : 24;
  // Rows pad to a multiple of 4 bytes: a 3-pixel 24-bit row has 9 bytes of data and a stride of
  // (72 + 31) / 32 * 4 = 12.
  const uint32_t stride = (bits * image.width + 31) / 32 * 4;
  const uint32_t header = with_alpha ? 108 : 40;  // V4 header carries the masks
  const uint32_t offset = 14 + header;
  std::string out = "BM";
  put_u32(out, offset + stride * image.height);
  put_u32(out, 0);
  put_u32(out, offset);
  put_u32(out, header);
  put_u32(out, image.width);
  // A negative height marks a top-down bitmap, which the row loop below matches.
  const int32_t height = with_alpha ? -static_cast<int32_t>(image.height) : static_cast<int32_t>(image.height);
  put_u32(out, static_cast<uint32_t>(height));
  put_u16(out, 1);
  put_u16(out, static_cast<uint16_t>(bits));
  // Compression 3 means bit fields, described by the masks after the info header.
  put_u32(out, with_alpha ? 3 : 0);
  put_u32(out, stride * image.height);
  put_u32(out, 2835);
  put_u32(out, 2835);
  put_u32(out, 0);
  put_u32(out, 0);
  if (with_alpha) {
    put_u32(out, 0x00FF0000);
    put_u32(out, 0x0000FF00);
    put_u32(out, 0x000000FF);
    put_u32(out, 0xFF000000);
    // The four masks end at byte 56 of the header; 52 zero bytes fill it up to 108.
    out.append(header - 56, '\0');  // colour space and the rest of the V4 header
  }
  for (uint32_t row = 0; row < image.height; ++row) {
    // Bottom-up files store the last image row first.
    const uint32_t y = with_alpha ? row : image.height - 1 - row;
    std::string line;
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
      // Each pixel is stored as blue, green, red, then alpha.
      line.push_back(static_cast<char>(p[2]));
      line.push_back(static_cast<char>(p[1]));
      line.push_back(static_cast<char>(p[0]));
      if (with_alpha) line.push_back(static_cast<char>(p[3]));
    }
    line.resize(stride, '\0');
    out += line;
  }
  return out;
}

std::string png_bytes(const shell::RgbaImage& image) {
  auto png = image::encode_png(image);
  // Throws, since callers use the bytes directly and have no error path.
  if (!png) throw std::runtime_error(png.error());
  return std::string(png->begin(), png->end());
}

}  // namespace orvane::test_support
