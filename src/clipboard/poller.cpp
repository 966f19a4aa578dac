#include "clipboard/poller.h"

#include <utility>

#include "base/sha256.h"
#include "base/utf8.h"
#include "clipboard/base64.h"
#include "clipboard/capture_pause.h"
#include "clipboard/image_ops.h"
#include "clipboard/payload.h"
#include "clipboard/self_write.h"
#include "image/png_chunks.h"

namespace orvane::clipboard {
namespace {

// The owner's PNG when it already is what a capture stores (8-bit
// truecolour, the image chunks alone): a large screenshot is then stored
// without being encoded again. Anything else (another colour type, the owner's notes in
// text chunks, no PNG at all) is encoded afresh from the pixels.
std::shared_ptr<const std::vector<uint8_t>> png_to_store(Clipboard& clipboard, const RgbaImage& image) {
  auto offered = clipboard.offered_png();
  const image::PngShape shape = offered ? image::plain_png_shape(*offered) : image::PngShape::Other;
  if (shape == image::PngShape::Plain) return offered;
  std::optional<std::vector<uint8_t>> png = shape == image::PngShape::Strippable
                                                ? image::plain_png(*offered)
                                                : rgba_to_png(image.pixels, image.width, image.height);
  return png ? std::make_shared<const std::vector<uint8_t>>(std::move(*png)) : nullptr;
}

}  // namespace

std::vector<std::string> ClipboardPoller::take_notes() { return std::exchange(notes_, {}); }

std::vector<Capture> ClipboardPoller::poll(Clipboard& clipboard) {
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
  std::vector<Capture> announcements;
  std::vector<std::string> notes;
  // What the clipboard keeps for when its owner quits; nothing when what is
  // on it now was skipped.
  std::optional<Kept> keep;
  bool skipped = secret;

  if (Result<std::string> text = clipboard.get_text(); text && !text->empty()) {
    // Fingerprint what the page will store, so the same text read twice
    // (however it was mangled) gets the same fingerprint, and the JSON
    // writer never meets invalid UTF-8.
    std::string valid = base::is_valid_utf8(*text) ? std::move(*text) : base::to_valid_utf8(*text);
    std::string hash = base::sha256_hex(valid);
    seen.text = hash;
    if (valid.find('\0') != std::string::npos) {
      // The history keeps text as text: a NUL would cut the stored row
      // short, so the content is refused whole rather than stored as
      // something else.
      skipped = true;
      notes.push_back("clipboard text not stored: it holds NUL characters (" + std::to_string(valid.size()) +
                      " bytes)");
    } else if (!secret) {
      // One copy of the text serves the announcement and what is kept.
      if (kept_ && kept_->hash == hash && kept_->content.text) {
        keep = kept_;
      } else {
        keep = Kept{hash, {std::make_shared<const std::string>(std::move(valid)), nullptr}};
      }
      if (!remembered_.contains(hash)) announcements.push_back(Capture::text(keep->content.text, std::move(hash)));
    }
  }

  if (Result<RgbaImage> image = clipboard.get_image()) {
    std::string hash = compute_image_hash(image->pixels, image->width, image->height);
    seen.image = hash;
    if (!secret && !remembered_.contains(hash)) {
      // An image that cannot be encoded is still remembered (below), so the
      // encoder is not run on it again at every poll.
      if (auto png = png_to_store(clipboard, *image)) {
        std::optional<std::string> thumbnail = generate_thumbnail_base64(image->pixels, image->width, image->height);
        announcements.push_back(Capture::image(std::make_shared<const std::string>(base64_encode(*png)),
                                               std::move(thumbnail), hash, image->width, image->height));
        if (!keep) keep = Kept{std::move(hash), {nullptr, std::move(png)}};
      }
    } else if (!secret && !keep && kept_ && kept_->hash == hash) {
      keep = kept_;
    }
  }

  // The owner changed while we read: text and image (and the secret mark)
  // may come from different owners. Forget this read; the next poll sees a
  // new serial and reads again.
  if (clipboard.change_serial() != serial) return {};

  Clipboard::ReadReport report = clipboard.read_report(serial);
  if (noted_serial_ != serial) {
    for (std::string& refusal : report.refusals) notes.push_back(std::move(refusal));
    notes_.insert(notes_.end(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
    noted_serial_ = serial;
  }
  if (!report.refusals.empty()) skipped = true;

  if (!seen.empty()) remembered_ = std::move(seen);
  if (keep || skipped) {
    kept_ = skipped ? std::nullopt : std::move(keep);
    clipboard.keep_when_owner_quits(kept_ ? std::optional(kept_->content) : std::nullopt, serial);
  }
  if (report.settled) {
    last_read_serial_ = serial;
  } else {
    last_read_serial_.reset();
  }
  return announcements;
}

}  // namespace orvane::clipboard
