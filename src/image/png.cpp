/*
 * Converts 8-bit RGBA pixel buffers to PNG bytes and back with libspng. Each call makes its own
 * context, owned by a unique_ptr so that every early return frees it, and turns libspng's error
 * codes into text through describe. Decoding checks the signature first and reads only the header
 * to enforce the side and pixel limits before it allocates the output.
 */
#include "image/png.h"

#include <spng.h>

#include <array>
#include <limits>
#include <memory>
#include <string>

namespace orvane::image {
namespace {

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

std::string describe(const char* what, int code) { return std::string(what) + ": " + spng_strerror(code); }

}  // namespace

bool looks_like_png(std::span<const uint8_t> bytes) {
  static constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

Result<std::vector<uint8_t>> encode_png(const RgbaImage& image, PngEffort effort) {
  return encode_png(image.pixels, image.width, image.height, effort);
}

Result<std::vector<uint8_t>> encode_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                        PngEffort effort) {
  // Computed in 64 bits, so that width times height cannot wrap before it is compared with the
  // buffer's size.
  const uint64_t expected = uint64_t{width} * height * 4;
  if (width == 0 || height == 0) return fail("PNG encode: image has no pixels");
  if (pixels.size() != expected) return fail("PNG encode: pixel buffer does not match the image size");

  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return fail("PNG encode: out of memory");
  // The output goes into a buffer libspng allocates, which is fetched once encoding has finished.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (effort == PngEffort::Fast) {
    // Level 1 with the "up" filter keeps screenshots fast to store; the file
    // is larger but decodes to the same pixels.
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
  } else {
    // Small uses the highest zlib level and keeps libspng's default filter choice.
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9);
  }

  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (int rc = spng_set_ihdr(ctx.get(), &ihdr)) return fail(describe("PNG encode", rc));
  // SPNG_ENCODE_FINALIZE writes the closing chunks, so the buffer holds a whole file.
  if (int rc = spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) {
    return fail(describe("PNG encode", rc));
  }

  size_t size = 0;
  int rc = 0;
  // spng hands over a malloc'd buffer that we now own.
  std::unique_ptr<void, decltype(&free)> buffer(spng_get_png_buffer(ctx.get(), &size, &rc), &free);
  if (!buffer) return fail(describe("PNG encode", rc));
  const auto* bytes = static_cast<const uint8_t*>(buffer.get());
  return std::vector<uint8_t>(bytes, bytes + size);
}

Result<RgbaImage> decode_png(std::span<const uint8_t> png, uint32_t max_side) {
  if (!looks_like_png(png)) return fail("PNG decode: not a PNG image");
  Context ctx(spng_ctx_new(0));
  if (!ctx) return fail("PNG decode: out of memory");
  // A chunk whose CRC does not match is still used instead of failing the decode.
  spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
  spng_set_image_limits(ctx.get(), max_side, max_side);
  // Refuses chunks larger than 64 MiB, and more than 64 MiB of cached chunk data.
  spng_set_chunk_limits(ctx.get(), 64u << 20, 64u << 20);
  if (int rc = spng_set_png_buffer(ctx.get(), png.data(), png.size())) return fail(describe("PNG decode", rc));

  spng_ihdr ihdr{};
  if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) return fail(describe("PNG decode", rc));
  // check_pixel_limit already answers a Status, so its error is passed on unchanged.
  if (auto fits = check_pixel_limit(ihdr.width, ihdr.height); !fits) return std::unexpected(fits.error());
  size_t size = 0;
  if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) return fail(describe("PNG decode", rc));

  RgbaImage image;
  image.width = ihdr.width;
  image.height = ihdr.height;
  image.pixels.resize(size);
  // SPNG_DECODE_TRNS turns a tRNS transparent colour into alpha, so grey, RGB and palette images
  // keep their transparency in RGBA8.
  if (int rc = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
    return fail(describe("PNG decode", rc));
  }
  return image;
}

}  // namespace orvane::image
