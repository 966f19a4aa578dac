/*
 * Builds the history entries that `orvane add` stores, either text split into lines or a PNG. A
 * PNG is decoded to RGBA pixels and encoded again. Each entry gets a SHA-256 fingerprint and a
 * preview or thumbnail from the shared base and clipboard helpers.
 */
#include "cli/stdin_capture.h"

#include <span>

#include <fmt/format.h>

#include "base/sha256.h"
#include "base/utf8.h"
#include "cli/text_input.h"
#include "clipboard/image_ops.h"
#include "clipboard/payload.h"
#include "image/png.h"

namespace orvane::cli {
namespace {

history::NewEntry text(std::string content) {
  auto preview = base::code_point_prefix_if_longer(content, clipboard::kTextPreviewCodePoints);
  // The fingerprint covers the full content, not the preview.
  std::string hash = base::sha256_hex(std::string_view(content));
  return history::NewEntry{.content_type = "text",
                           .preview = std::move(preview),
                           .content_hash = std::move(hash),
                           .content = std::move(content)};
}

}  // namespace

Result<std::vector<history::NewEntry>> line_captures(const std::string& input) {
  // The whole input is checked once before it is split, so one bad byte refuses every line.
  if (auto reason = not_text_reason(input)) return fail(*reason);
  std::vector<history::NewEntry> captures;
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    // One trailing CR is dropped, so CR LF lines match LF lines. For example, "a\r\n\r\nb" gives
    // "a" and "b": the middle line is empty once stripped and is skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) captures.push_back(text(std::move(line)));
    // After the last line feed, start passes the end and the loop stops. A final line without a
    // line feed is still taken up to the end of the input.
    start = end + 1;
  }
  // Empty input, or input made only of line breaks, fails here rather than adding nothing.
  if (captures.empty()) return fail("nothing to add: the input has no lines");
  return captures;
}

Result<std::vector<history::NewEntry>> image_capture(const std::string& input) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  auto decoded = image::decode_png(bytes);
  if (!decoded) return fail(fmt::format("the input is not a PNG image: {}", decoded.error()));
  const auto& pixels = decoded->pixels;
  const uint64_t width = decoded->width;
  const uint64_t height = decoded->height;
  // The stored PNG is encoded again from the decoded pixels, and the hash and thumbnail come from
  // those pixels too. Two files with the same pixels but different encodings therefore share a
  // fingerprint.
  auto content = clipboard::rgba_to_png_base64(pixels, width, height);
  if (!content) return fail("the image cannot be stored (it is empty or too large)");
  std::vector<history::NewEntry> entries;
  entries.push_back(history::NewEntry{.content_type = "image",
                                      .preview = clipboard::generate_thumbnail_base64(pixels, width, height),
                                      .content_hash = clipboard::compute_image_hash(pixels, width, height),
                                      .content = std::move(*content)});
  return entries;
}

}  // namespace orvane::cli
