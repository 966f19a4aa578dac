// The system clipboard as the core uses it. The platform provides the real
// one; tests use fakes.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "clipboard/ignored_apps.h"
#include "clipboard/rich_formats.h"
#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::clipboard {

using shell::RgbaImage;

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // The text on the clipboard; an error when there is none or it cannot be
  // read. Text that is not valid UTF-8 comes back with each invalid sequence
  // replaced by U+FFFD.
  virtual Result<std::string> get_text() = 0;

  // The image on the clipboard decoded to RGBA; an error when there is none.
  virtual Result<RgbaImage> get_image() = 0;

  // True when the current owner marks its content as secret: it offers the
  // target x-kde-passwordManagerHint or text/x-kde-passwordManagerHint and
  // that target's value is "secret". Password managers do this so that
  // clipboard histories leave passwords out; false when nothing says so.
  virtual bool is_marked_secret() = 0;

  // The application that owns the clipboard now, where the desktop tells
  // (X11: the owner window's class or process); nothing where it does not
  // (Wayland's data control) or when we own it ourselves. Asks for no
  // content, so a copy from an ignored application is never read.
  virtual std::optional<OwnerApp> owner_app() { return std::nullopt; }

  // The PNG file the owner offered for the image get_image() returned, when
  // the image came as PNG; null otherwise. It decodes to exactly those
  // pixels, so a capture can store it instead of encoding them again.
  virtual std::shared_ptr<const std::vector<uint8_t>> offered_png() { return nullptr; }

  // The bytes the owner offers under `target` ("text/html", a file list),
  // as they are; nothing when it does not offer that target (or its answer
  // is not of that type). An error only when the read failed in a way that
  // asking again may mend; read_report() then says so too.
  virtual Result<std::optional<std::string>> get_format(const std::string& /*target*/) {
    return std::optional<std::string>();
  }

  virtual Status set_text(const std::string& text) = 0;
  // The text and, beside it, each format under its own target, offered
  // together (formatted text, a copy of files). A clipboard that knows no
  // other targets offers the text alone. Taken by value: the services keep it.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  virtual Status set_text_with_formats(const std::string& text, std::vector<NamedFormat> /*formats*/) {
    return set_text(text);
  }
  virtual Status set_image(const RgbaImage& image) = 0;

  // A number that changes whenever the clipboard's content may have changed
  // (a new owner, ours included). While it stays the same, reading again
  // would give the same content, so a poll may skip the read.
  virtual uint64_t change_serial() = 0;

  // True when the clipboard reports its changes (an owner change moves the
  // serial and wakes wait_for_change()): nothing can then change unseen, and
  // a monitor need not poll while its reads have settled.
  virtual bool reports_changes() { return false; }

  // Blocks until the clipboard may have changed (a new owner was reported)
  // or `at_most` has passed, whichever comes first.
  virtual void wait_for_change(std::chrono::milliseconds at_most) = 0;

  // The same, and returns as soon as `stop` is requested. The services
  // override it; this one waits in slices, which is fine for a fake.
  virtual void wait_for_change_or_stop(std::chrono::milliseconds at_most, const std::stop_token& stop) {
    const auto until = std::chrono::steady_clock::now() + at_most;
    const uint64_t start = change_serial();
    while (!stop.stop_requested() && change_serial() == start) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      wait_for_change(std::min(left, std::chrono::milliseconds(100)));
    }
  }

  // How the reads made while change_serial() was `serial` went.
  struct ReadReport {
    // Each read got its content or learnt for certain that there is none.
    // False when one failed in a way that asking again may mend (the owner
    // did not answer in time, the read was cut short, the connection broke):
    // the content is then read again rather than taken as seen.
    bool settled = true;
    // Content the owner offered that was refused (an image above the pixel
    // limit), said for the log.
    std::vector<std::string> refusals;
  };
  virtual ReadReport read_report(uint64_t /*serial*/) { return {}; }

  // What to put back on the clipboard should its owner quit and leave it
  // empty: the content captured last (text, or an image as PNG), or nothing
  // when the content on the clipboard was skipped (secret, refused). `serial`
  // is change_serial() as it stood when that content was read: content of
  // an owner that has already gone is not served for a later one.
  struct KeptContent {
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const std::vector<uint8_t>> png;
    // Offered beside the text (HTML, a file list's targets).
    std::vector<NamedFormat> formats;
  };
  // Taken by value: the services keep it.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  virtual void keep_when_owner_quits(std::optional<KeptContent> /*content*/, uint64_t /*serial*/) {}
};

// Opens the system clipboard. Defined by the platform layer.
Result<std::shared_ptr<Clipboard>> open_system_clipboard();

}  // namespace orvane::clipboard
