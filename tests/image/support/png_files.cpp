/*
 * Builds PNG byte streams for tests. png_of encodes an RGBA image through spng as RGBA, RGB or
 * grey. with_chunk_after_header splices an extra chunk in right after IHDR. png_declaring
 * assembles by hand a file whose header claims a size its data does not fill. The hand-built paths
 * share chunk, which frames type and data with a big-endian length and a CRC from crc_of, so a
 * decoder does not stop at a checksum mismatch.
 */
#include "support/png_files.h"

#include <spng.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace orvane::test_support {
namespace {

// Bitwise CRC over the given bytes: it starts with all bits set, folds in one bit per inner step
// without a lookup table, and inverts the result at the end.
uint32_t crc_of(const uint8_t* data, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  // Writes the most significant byte first, as PNG lengths and dimensions are big-endian: 13
  // becomes 00 00 00 0D.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

std::vector<uint8_t> chunk(const std::string& type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length field, which is why the first 4 bytes
  // are skipped.
  put32(out, crc_of(out.data() + 4, out.size() - 4));
  return out;
}

}  // namespace

std::vector<uint8_t> png_of(const shell::RgbaImage& image, int colour_type) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = image.width;
  ihdr.height = image.height;
  ihdr.bit_depth = 8;
  ihdr.color_type = static_cast<uint8_t>(colour_type);
  spng_set_ihdr(ctx.get(), &ihdr);
  std::vector<uint8_t> pixels;
  // spng takes rows packed in the declared colour type, so the RGBA bytes are narrowed first. RGB
  // keeps the first three bytes of each pixel and grey keeps only the red byte. Any other type
  // gets the RGBA bytes unchanged.
  if (colour_type == SPNG_COLOR_TYPE_TRUECOLOR) {
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
      pixels.insert(pixels.end(), &image.pixels[i], &image.pixels[i] + 3);
    }
  } else if (colour_type == SPNG_COLOR_TYPE_GRAYSCALE) {
    for (size_t i = 0; i < image.pixels.size(); i += 4) pixels.push_back(image.pixels[i]);
  } else {
    pixels = image.pixels;
  }
  // A failed encode throws, so a test never goes on with an empty or partial file.
  if (spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
    throw std::runtime_error("test PNG could not be encoded");
  }
  size_t size = 0;
  int rc = 0;
  // The buffer is owned here and freed once its bytes have been copied into the returned vector.
  std::unique_ptr<void, decltype(&free)> buffer(spng_get_png_buffer(ctx.get(), &size, &rc), &free);
  const auto* bytes = static_cast<const uint8_t*>(buffer.get());
  return {bytes, bytes + size};
}

std::vector<uint8_t> with_chunk_after_header(const std::vector<uint8_t>& png, const std::string& type,
                                             const std::string& data) {
  // The 8-byte signature is followed by IHDR: 12 framing bytes (4 length, 4 type, 4 CRC) around 13
  // data bytes. The input must begin with IHDR, as PNG requires.
  constexpr size_t kAfterHeader = 8 + 12 + 13;
  std::vector<uint8_t> out(png.begin(), png.begin() + kAfterHeader);
  const auto extra = chunk(type, std::vector<uint8_t>(data.begin(), data.end()));
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), png.begin() + kAfterHeader, png.end());
  return out;
}

std::vector<uint8_t> png_declaring(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  put32(header, width);
  put32(header, height);
  // Bit depth 8 and colour type 6, followed by zero for the compression, filter and interlace
  // methods.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  const auto ihdr = chunk("IHDR", header);
  out.insert(out.end(), ihdr.begin(), ihdr.end());
  // A stored (uncompressed) deflate block of zeros: a valid stream that
  // simply ends too early for the declared size.
  std::vector<uint8_t> zlib = {0x78, 0x01, 0x01, 0x00, 0x04, 0xff, 0xfb};
  // Appends 1024 zero bytes to the IDAT data, so the file stays small however large the declared
  // size is.
  zlib.resize(zlib.size() + 1024, 0);
  const auto idat = chunk("IDAT", zlib);
  out.insert(out.end(), idat.begin(), idat.end());
  // IEND carries no data, so its chunk is only length, type and CRC.
  const auto iend = chunk("IEND", {});
  out.insert(out.end(), iend.begin(), iend.end());
  return out;
}

}  // namespace orvane::test_support
