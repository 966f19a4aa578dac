#include "image/png_chunks.h"

#include <array>
#include <cstring>
#include <string_view>

#include "image/png.h"

namespace orvane::image {
namespace {

constexpr size_t kSignatureSize = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kColourTypeRgba = 6;

std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// The CRC of a chunk covers its type and its data.
uint32_t chunk_crc(std::span<const uint8_t> type_and_data) {
  static const std::array<uint32_t, 256> table = make_crc_table();
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t byte : type_and_data) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t big_endian(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

}  // namespace

namespace {

// Walks the chunks; `keep` is called for each chunk kept, with its bytes.
// False when the file is not an 8-bit truecolour PNG that can be used.
template <class Keep>
bool walk_truecolour8_png(std::span<const uint8_t> png, bool& dropped, Keep&& keep_chunk) {
  if (!looks_like_png(png)) return false;
  size_t at = kSignatureSize;
  bool header_seen = false;
  bool data_seen = false;
  while (at + 12 <= png.size()) {
    const uint32_t length = big_endian(&png[at]);
    if (length > png.size() - at - 12) return false;
    const std::string_view type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const std::span<const uint8_t> type_and_data = png.subspan(at + 4, 4 + size_t{length});
    const size_t end = at + 12 + length;
    if (chunk_crc(type_and_data) != big_endian(&png[end - 4])) return false;
    const uint8_t* data = &png[at + 8];

    if (type == "IHDR") {
      // width, height, bit depth, colour type, compression, filter, interlace
      const bool truecolour = data[9] == kColourTypeRgb || data[9] == kColourTypeRgba;
      if (header_seen || length != 13 || data[8] != 8 || !truecolour || data[10] != 0 || data[11] != 0 ||
          data[12] != 0) {
        return false;
      }
      header_seen = true;
    } else if (!header_seen) {
      return false;
    }
    const bool keep = type == "IHDR" || type == "IDAT" || type == "IEND";
    // An unknown critical chunk (upper-case first letter) may change what
    // the pixels mean; the file is then not taken as it is.
    const bool critical = (type[0] & 0x20) == 0;
    if (!keep && critical && type != "PLTE") return false;
    if (type == "tRNS") return false;
    if (keep) {
      keep_chunk(png.subspan(at, end - at));
    } else {
      dropped = true;
    }
    if (type == "IDAT") data_seen = true;
    at = end;
    // Bytes after IEND are not part of the image either.
    if (type == "IEND") {
      if (at != png.size()) dropped = true;
      return data_seen;
    }
  }
  return false;
}

}  // namespace

std::optional<std::vector<uint8_t>> plain_png(std::span<const uint8_t> png) {
  std::vector<uint8_t> out;
  out.reserve(png.size());
  bool dropped = false;
  const bool usable =
      png.size() >= kSignatureSize && walk_truecolour8_png(png, dropped, [&](std::span<const uint8_t> chunk) {
        if (out.empty()) out.assign(png.begin(), png.begin() + kSignatureSize);
        out.insert(out.end(), chunk.begin(), chunk.end());
      });
  if (!usable) return std::nullopt;
  return out;
}

PngShape plain_png_shape(std::span<const uint8_t> png) {
  bool dropped = false;
  if (!walk_truecolour8_png(png, dropped, [](std::span<const uint8_t>) {})) return PngShape::Other;
  return dropped ? PngShape::Strippable : PngShape::Plain;
}

}  // namespace orvane::image
