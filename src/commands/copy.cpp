/*
 * Puts an entry back on the clipboard through a clipboard the caller's opener supplies. Each
 * command raises the self-write hold before opening the clipboard, turns a null clipboard into an
 * error, then writes plain text, text with extra formats, a file list, or a decoded PNG. The
 * overloads without an opener live apart and pass the system one.
 */
#include "commands/copy.h"

#include "clipboard/base64.h"
#include "clipboard/file_list.h"
#include "clipboard/rich_reading.h"
#include "commands/self_write_hold.h"
#include "image/png.h"

namespace orvane::commands {
namespace {

Result<std::shared_ptr<clipboard::Clipboard>> open_checked(const ClipboardOpener& open_clipboard) {
  Result<std::shared_ptr<clipboard::Clipboard>> opened = open_clipboard();
  // The opener may succeed yet hand back no clipboard; that becomes an error here, so the
  // dereferences below never see a null pointer.
  if (opened && !*opened) return fail("the clipboard is not available");
  return opened;
}

}  // namespace

Status copy_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                         const std::string& content_type, const ClipboardOpener& open_clipboard) {
  // Raised before the clipboard is touched; the reset starts when `hold`
  // goes, after the handle has been released.
  SelfWriteHold hold(flags);
  Result<std::shared_ptr<clipboard::Clipboard>> clipboard = open_checked(open_clipboard);
  if (!clipboard) return fail(std::move(clipboard.error()));
  if (content_type == "text") return (*clipboard)->set_text(content);
  if (content_type == "image") return fail(kUseImageCommand);
  return fail(kUnknownContentType);
}

Status copy_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                         const std::string& content_type, const OfferedFormats& formats,
                         const ClipboardOpener& open_clipboard) {
  // Plain text with no formats goes to the simpler overload, which raises its own hold; returning
  // before this one's hold avoids raising the flag twice.
  if (formats.empty() && content_type == "text") return copy_to_clipboard(flags, content, content_type, open_clipboard);
  SelfWriteHold hold(flags);
  Result<std::shared_ptr<clipboard::Clipboard>> clipboard = open_checked(open_clipboard);
  if (!clipboard) return fail(std::move(clipboard.error()));
  // For "files" only the uri-list and copied-files targets survive; for any other type only HTML
  // does. For example, "text" given HTML and uri-list offers the HTML alone.
  const auto kept_target = [&](const std::string& target) {
    if (content_type == clipboard::kFilesContentType) {
      return target == clipboard::kUriListTarget || target == clipboard::kCopiedFilesTarget;
    }
    return target == clipboard::kHtmlTarget;
  };
  std::vector<clipboard::NamedFormat> offered;
  for (const auto& [target, bytes] : formats) {
    // Each kept format's bytes are copied into a shared string that the clipboard can hold.
    if (kept_target(target)) offered.push_back({target, std::make_shared<const std::string>(bytes)});
  }
  if (content_type == "text") return (*clipboard)->set_text_with_formats(content, std::move(offered));
  if (content_type == clipboard::kFilesContentType) {
    // A list that parses to no URI is refused before anything is written.
    const std::vector<std::string> uris = clipboard::uris_of_content(content);
    if (uris.empty()) return fail("The entry lists no files");
    // When the page sent no file-list bytes, both targets are built from the list itself.
    if (offered.empty()) offered = clipboard::file_list_formats(content);
    return (*clipboard)->set_text_with_formats(clipboard::file_list_text(uris), std::move(offered));
  }
  if (content_type == "image") return fail(kUseImageCommand);
  return fail(kUnknownContentType);
}

Status copy_image_to_clipboard(const clipboard::CaptureFlagsHandle& flags, const std::string& content,
                               [[maybe_unused]] uint64_t width, [[maybe_unused]] uint64_t height,
                               const ClipboardOpener& open_clipboard) {
  SelfWriteHold hold(flags);
  Result<std::shared_ptr<clipboard::Clipboard>> clipboard = open_checked(open_clipboard);
  if (!clipboard) return fail(std::move(clipboard.error()));
  // Base64 first, then PNG; either failure passes its own message up, and the written image takes
  // the PNG's decoded size.
  Result<std::vector<uint8_t>> encoded = clipboard::base64_decode(content);
  if (!encoded) return fail(std::move(encoded.error()));
  Result<image::RgbaImage> decoded = image::decode_png(*encoded);
  if (!decoded) return fail(std::move(decoded.error()));
  return (*clipboard)->set_image(*decoded);
}

}  // namespace orvane::commands
