#include "clipboard/payload.h"

#include "base/utf8.h"

namespace orvane::clipboard {

shell::Json text_payload(std::string text, std::string content_hash) {
  shell::Json payload = shell::Json::object();
  std::optional<std::string> preview = base::code_point_prefix_if_longer(text, kTextPreviewCodePoints);
  payload["preview"] = preview ? shell::Json(std::move(*preview)) : shell::Json(nullptr);
  payload["content"] = std::move(text);
  payload["content_type"] = "text";
  payload["content_hash"] = std::move(content_hash);
  return payload;
}

shell::Json image_payload(std::string png_base64, std::optional<std::string> thumbnail_base64, std::string content_hash,
                          uint64_t width, uint64_t height) {
  shell::Json payload = shell::Json::object();
  payload["content"] = std::move(png_base64);
  payload["content_type"] = "image";
  payload["preview"] = thumbnail_base64 ? shell::Json(std::move(*thumbnail_base64)) : shell::Json(nullptr);
  payload["content_hash"] = std::move(content_hash);
  payload["width"] = width;
  payload["height"] = height;
  return payload;
}

}  // namespace orvane::clipboard
