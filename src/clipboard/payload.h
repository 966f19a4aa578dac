// The `clipboard-changed` event: its name and the payloads it carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app.h"

namespace orvane::clipboard {

inline constexpr std::string_view kClipboardChangedEvent = "clipboard-changed";

// A text's preview is its first this many code points, when it has more.
inline constexpr size_t kTextPreviewCodePoints = 200;

// Exactly content, content_hash, content_type ("text") and preview. `text`
// must be valid UTF-8.
shell::Json text_payload(std::string text, std::string content_hash);

// The text keys plus width and height; preview is null without a thumbnail.
shell::Json image_payload(std::string png_base64, std::optional<std::string> thumbnail_base64, std::string content_hash,
                          uint64_t width, uint64_t height);

}  // namespace orvane::clipboard
