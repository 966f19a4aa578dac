#include "tray/icon_file.h"

#include <spng.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <fmt/format.h>

namespace orvane::tray {

namespace {

constexpr uint32_t MAX_ICON_SIDE = 4096;
constexpr size_t MAX_ICON_FILE_BYTES = 64u << 20;

struct SpngContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

Result<std::vector<uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(fmt::format("cannot open {}", path));
  std::vector<uint8_t> bytes;
  char chunk[16384];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > MAX_ICON_FILE_BYTES) return fail(fmt::format("{} is too large", path));
  }
  if (in.bad()) return fail(fmt::format("cannot read {}", path));
  return bytes;
}

Status check(int spng_status) {
  if (spng_status != 0) return fail(spng_strerror(spng_status));
  return {};
}

}  // namespace

Result<shell::RgbaImage> read_png_icon(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return fail(bytes.error());

  SpngContext ctx(spng_ctx_new(0));
  if (!ctx) return fail("out of memory");
  if (auto s = check(spng_set_image_limits(ctx.get(), MAX_ICON_SIDE, MAX_ICON_SIDE)); !s)
    return fail(s.error());
  if (auto s = check(spng_set_png_buffer(ctx.get(), bytes->data(), bytes->size())); !s)
    return fail(s.error());

  spng_ihdr header{};
  if (auto s = check(spng_get_ihdr(ctx.get(), &header)); !s) return fail(s.error());
  size_t decoded_size = 0;
  if (auto s = check(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &decoded_size)); !s)
    return fail(s.error());

  shell::RgbaImage image;
  image.width = header.width;
  image.height = header.height;
  image.pixels.resize(decoded_size);
  if (auto s = check(spng_decode_image(ctx.get(), image.pixels.data(), decoded_size,
                                       SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
      !s)
    return fail(s.error());
  return image;
}

}  // namespace orvane::tray
