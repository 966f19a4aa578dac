/*
 * Builds the JSON fields for each kind of capture and holds the content in a shared string kept
 * apart from those fields. event_payload serialises only the fields and passes the content pointer
 * alongside, under the member name "content". payload copies the content into one full object.
 */
#include "clipboard/payload.h"

#include "base/json_text.h"
#include "base/utf8.h"

namespace orvane::clipboard {

Capture Capture::text(std::shared_ptr<const std::string> text, std::string content_hash) {
  shell::Json fields = shell::Json::object();
  // code_point_prefix_if_longer gives nothing when the text has at most kTextPreviewCodePoints
  // code points, and the preview is then null. A 250-code-point text previews as its first 200.
  std::optional<std::string> preview = base::code_point_prefix_if_longer(*text, kTextPreviewCodePoints);
  fields["preview"] = preview ? shell::Json(std::move(*preview)) : shell::Json(nullptr);
  fields["content_type"] = "text";
  fields["content_hash"] = std::move(content_hash);
  return {std::move(fields), std::move(text)};
}

Capture Capture::rich(std::shared_ptr<const std::string> text, std::string content_hash, std::string_view content_type,
                      std::optional<std::string> preview, const std::vector<NamedFormat>& formats) {
  shell::Json fields = shell::Json::object();
  fields["preview"] = preview ? shell::Json(std::move(*preview)) : shell::Json(nullptr);
  fields["content_type"] = std::string(content_type);
  fields["content_hash"] = std::move(content_hash);
  if (!formats.empty()) {
    shell::Json by_target = shell::Json::object();
    for (const NamedFormat& format : formats) {
      // Formats without bytes are left out, but "formats" is still set whenever the list is
      // non-empty, so it can end up an empty object.
      if (format.bytes) by_target[format.target] = *format.bytes;
    }
    fields["formats"] = std::move(by_target);
  }
  return {std::move(fields), std::move(text)};
}

Capture Capture::image(std::shared_ptr<const std::string> png_base64, std::optional<std::string> thumbnail_base64,
                       std::string content_hash, uint64_t width, uint64_t height) {
  shell::Json fields = shell::Json::object();
  fields["content_type"] = "image";
  fields["preview"] = thumbnail_base64 ? shell::Json(std::move(*thumbnail_base64)) : shell::Json(nullptr);
  fields["content_hash"] = std::move(content_hash);
  fields["width"] = width;
  fields["height"] = height;
  return {std::move(fields), std::move(png_base64)};
}

shell::EventPayload Capture::event_payload() const {
  // The content is not serialised here; it travels by pointer beside the JSON text.
  return {.json = std::make_shared<const std::string>(base::to_json_text(fields_)),
          .text_member = "content",
          .text = content_};
}

shell::Json Capture::payload() const {
  shell::Json payload = fields_;
  // This copies the whole content string, however large.
  payload["content"] = *content_;
  return payload;
}

}  // namespace orvane::clipboard
