#include "cli/stdin_capture.h"

#include <span>

#include <fmt/format.h>

#include "base/sha256.h"
#include "base/utf8.h"
#include "clipboard/image_ops.h"
#include "clipboard/payload.h"
#include "image/png.h"

namespace orvane::cli {
namespace {

Capture text(std::string content) {
  content = base::to_valid_utf8(content);
  auto preview = base::code_point_prefix_if_longer(content, clipboard::kTextPreviewCodePoints);
  std::string hash = base::sha256_hex(std::string_view(content));
  return Capture{.content = std::move(content),
                 .content_type = "text",
                 .preview = std::move(preview),
                 .content_hash = std::move(hash)};
}

}  // namespace

Result<std::vector<Capture>> text_capture(std::string input) {
  if (input.empty()) return fail("nothing to add: the input is empty");
  return std::vector<Capture>{text(std::move(input))};
}

Result<std::vector<Capture>> line_captures(const std::string& input) {
  std::vector<Capture> captures;
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) captures.push_back(text(std::move(line)));
    start = end + 1;
  }
  if (captures.empty()) return fail("nothing to add: the input has no lines");
  return captures;
}

Result<std::vector<Capture>> image_capture(const std::string& input) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  auto decoded = image::decode_png(bytes);
  if (!decoded) return fail(fmt::format("the input is not a PNG image: {}", decoded.error()));
  const auto& pixels = decoded->pixels;
  const uint64_t width = decoded->width;
  const uint64_t height = decoded->height;
  auto content = clipboard::rgba_to_png_base64(pixels, width, height);
  if (!content) return fail("the image cannot be stored (it is empty or too large)");
  return std::vector<Capture>{Capture{.content = std::move(*content),
                                      .content_type = "image",
                                      .preview = clipboard::generate_thumbnail_base64(pixels, width, height),
                                      .content_hash = clipboard::compute_image_hash(pixels, width, height)}};
}

}  // namespace orvane::cli
