#include "clipboard/poller.h"

#include "clipboard/base64.h"
#include "clipboard/capture_pause.h"
#include "clipboard/image_ops.h"
#include "clipboard/payload.h"
#include "clipboard/self_write.h"
#include "base/sha256.h"
#include "base/utf8.h"

namespace orvane::clipboard {

std::vector<shell::Json> ClipboardPoller::poll(Clipboard& clipboard) {
  // The flag is read once, before the clipboard is touched; a write that
  // starts after this point changes the serial and is caught below.
  if (SELF_WRITE.load()) return {};

  // Paused: nothing is read. Only the change counter is noted (it is ours,
  // kept from owner-change reports), and since a change wakes the monitor,
  // it is noted right after each copy made during the pause.
  if (CAPTURE_PAUSED.load()) {
    serial_while_paused_ = clipboard.change_serial();
    return {};
  }

  const uint64_t serial = clipboard.change_serial();
  // The first poll after a pause: content still under the counter noted
  // during the pause was copied then, and is learnt without being announced.
  // A counter that moved on since means a copy made after the resume.
  bool copied_during_pause = false;
  if (serial_while_paused_) {
    copied_during_pause = *serial_while_paused_ == serial;
    serial_while_paused_.reset();
  }
  if (last_read_serial_ == serial) return {};

  // Asked before the content is read; should the owner change in between,
  // the serial check at the end discards this read.
  const bool secret = clipboard.is_marked_secret() || copied_during_pause;

  Fingerprints seen;
  std::vector<shell::Json> announcements;

  if (Result<std::string> text = clipboard.get_text(); text && !text->empty()) {
    // Fingerprint what the page will store, so the same text read twice
    // (however it was mangled) gets the same fingerprint, and the JSON
    // writer never meets invalid UTF-8.
    std::string valid = base::is_valid_utf8(*text) ? std::move(*text) : base::to_valid_utf8(*text);
    std::string hash = base::sha256_hex(valid);
    seen.text = hash;
    if (!secret && !remembered_.contains(hash)) {
      announcements.push_back(text_payload(std::move(valid), std::move(hash)));
    }
  }

  if (Result<RgbaImage> image = clipboard.get_image()) {
    std::string hash = compute_image_hash(image->pixels, image->width, image->height);
    seen.image = hash;
    if (!secret && !remembered_.contains(hash)) {
      // An image that cannot be encoded is still remembered (below), so the
      // encoder is not run on it again at every poll.
      // The owner's own PNG decodes to these very pixels; storing it spares
      // encoding a large screenshot again.
      const auto offered = clipboard.offered_png();
      std::optional<std::string> png = offered ? std::optional<std::string>(base64_encode(*offered))
                                               : rgba_to_png_base64(image->pixels, image->width, image->height);
      std::optional<std::string> thumbnail =
          png ? generate_thumbnail_base64(image->pixels, image->width, image->height) : std::nullopt;
      if (png) {
        announcements.push_back(
            image_payload(std::move(*png), std::move(thumbnail), std::move(hash), image->width, image->height));
      }
    }
  }

  // The owner changed while we read: text and image (and the secret mark)
  // may come from different owners. Forget this read; the next poll sees a
  // new serial and reads again.
  if (clipboard.change_serial() != serial) return {};

  if (!seen.empty()) remembered_ = std::move(seen);
  last_read_serial_ = serial;
  return announcements;
}

}  // namespace orvane::clipboard
