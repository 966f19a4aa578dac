// The commands that put a history entry or a snippet back on the clipboard.
// They answer nothing or a message for the page. Arguments arrive already
// extracted and type-checked by the dispatcher, which also answers whatever
// a clipboard or the decoder throws; the self-write flag drops either way.
// `flags` are the process's: their self-write flag is raised for the write.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clipboard/capture_flags.h"
#include "clipboard/clipboard.h"
#include "shell/result.h"

namespace orvane::commands {

// How a command gets hold of the clipboard; tests pass a fake.
using ClipboardOpener = std::function<Result<std::shared_ptr<clipboard::Clipboard>>()>;

inline constexpr char kUseImageCommand[] = "Use copy_image_to_clipboard for images";
inline constexpr char kUnknownContentType[] = "Unknown content type";

// `content_type` is "text" (written), "image" (refused: images go through
// copy_image_to_clipboard) or anything else (refused), compared exactly.
Status copy_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                         const std::string& content_type);
Status copy_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                         const std::string& content_type, const ClipboardOpener& open_clipboard);

// The optional `formats` argument: target to the bytes to offer beside the
// text (only the targets the history keeps: HTML and the file-list ones).
using OfferedFormats = std::vector<std::pair<std::string, std::string>>;

// The same with formats: "text" offers `formats` beside the text (a
// formatted text's HTML); "files" takes `content` as a URI list, offers the
// local paths as the text and `formats` (the owner's file-list bytes), or
// both file-list targets made from the list when none were given.
Status copy_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                         const std::string& content_type, const OfferedFormats& formats);
Status copy_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                         const std::string& content_type, const OfferedFormats& formats,
                         const ClipboardOpener& open_clipboard);

// `content` is base64 of a PNG; the image goes on the clipboard at its own
// decoded size. `width` and `height` are accepted and not used: the page
// sends 0 when it does not know them.
Status copy_image_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content, uint64_t width,
                               uint64_t height);
Status copy_image_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content, uint64_t width,
                               uint64_t height, const ClipboardOpener& open_clipboard);

}  // namespace orvane::commands
