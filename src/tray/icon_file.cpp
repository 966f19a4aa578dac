/*
 * Reads a PNG file fully into memory and hands the bytes to the PNG decoder with a 4096-pixel side
 * limit. Reading stops with an error once more than 64 MiB have been buffered.
 */
#include "tray/icon_file.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "image/png.h"

namespace orvane::tray {

namespace {

constexpr uint32_t kMaxIconSide = 4096;
// 64 shifted left by 20, that is 64 MiB.
constexpr size_t kMaxIconFileBytes = 64u << 20;

Result<std::vector<uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(fmt::format("cannot open {}", path));
  std::vector<uint8_t> bytes;
  char chunk[16384];
  // The gcount test keeps the final partial chunk, whose short read sets the fail bit. The size
  // check runs after each chunk, so up to one chunk past the limit is buffered before the refusal.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > kMaxIconFileBytes) return fail(fmt::format("{} is too large", path));
  }
  // Only a bad stream counts as an error; reaching end-of-file after the last chunk is expected.
  if (in.bad()) return fail(fmt::format("cannot read {}", path));
  return bytes;
}

}  // namespace

Result<shell::RgbaImage> read_png_icon(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return fail(bytes.error());

  return image::decode_png(*bytes, kMaxIconSide);
}

}  // namespace orvane::tray
