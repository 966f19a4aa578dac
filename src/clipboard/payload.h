// The `clipboard-changed` event: its name and the captures it announces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/rich_formats.h"
#include "shell/app.h"

namespace orvane::clipboard {

inline constexpr std::string_view kClipboardChangedEvent = "clipboard-changed";

// A text's preview is its first this many code points, when it has more.
inline constexpr size_t kTextPreviewCodePoints = 200;

// One announced capture. Its content (the text, or the PNG as base64) can
// run to a hundred megabytes, so it is held once and shared by whatever
// needs it until it is stored: what the clipboard keeps for when its owner
// quits, the SQL bridge's held captures, the event's text.
class Capture {
 public:
  // Exactly content, content_hash, content_type ("text") and preview. `text`
  // must be valid UTF-8.
  static Capture text(std::shared_ptr<const std::string> text, std::string content_hash);
  // A text with other targets beside it (its HTML), or a copy of files
  // (`content_type` "files", the URI list as its content, the names as its
  // preview). The formats travel under "formats", an object from target to
  // the bytes as text; left out when there are none.
  static Capture rich(std::shared_ptr<const std::string> text, std::string content_hash, std::string_view content_type,
                      std::optional<std::string> preview, const std::vector<NamedFormat>& formats);
  // The text keys plus width and height; preview is null without a
  // thumbnail.
  static Capture image(std::shared_ptr<const std::string> png_base64, std::optional<std::string> thumbnail_base64,
                       std::string content_hash, uint64_t width, uint64_t height);

  // The application it was copied from (`source_app`); absent when not known.
  void set_source_app(std::string name) { fields_["source_app"] = std::move(name); }
  // Read from the primary selection (`selection`: "primary"); `replaces`
  // is the hash of the entry this one grows or shrinks, which the page
  // drops as it stores this one.
  bool replaces_an_entry() const { return fields_.contains("replaces"); }
  void set_selection(std::optional<std::string> replaces) {
    fields_["selection"] = "primary";
    if (replaces) fields_["replaces"] = std::move(*replaces);
  }

  const std::shared_ptr<const std::string>& content() const { return content_; }
  const std::string& content_hash() const { return fields_.at("content_hash").get_ref<const std::string&>(); }

  // The payload the page receives, the content kept apart (not copied).
  shell::EventPayload event_payload() const;
  // The same as an object; it copies the content (tests).
  shell::Json payload() const;

 private:
  Capture(shell::Json fields, std::shared_ptr<const std::string> content)
      : fields_(std::move(fields)), content_(std::move(content)) {}

  shell::Json fields_;  // every key but content
  std::shared_ptr<const std::string> content_;
};

}  // namespace orvane::clipboard
