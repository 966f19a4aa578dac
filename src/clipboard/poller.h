// One poll of the clipboard monitor: what is on the clipboard now that has
// not been announced yet. Kept apart from the thread so it can be tested with
// a fake clipboard and no clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/clipboard.h"
#include "clipboard/payload.h"
#include "shell/app.h"

namespace orvane::clipboard {

class ClipboardPoller {
 public:
  // The captures to announce with `clipboard-changed`, in order (text
  // before image); empty when there is nothing new. Does nothing while SELF_WRITE or
  // CAPTURE_PAUSED is raised.
  // May throw only what the clipboard itself throws; the state is then left
  // as it was, so the next poll simply tries again.
  std::vector<Capture> poll(Clipboard& clipboard);

  // Lines for the log about content that was refused since the last call
  // (each said once while it stays on the clipboard).
  std::vector<std::string> take_notes();

 private:
  // The fingerprints of what the clipboard offered at the last read that
  // found anything, one per kind. Content is new when its fingerprint is not
  // among them. Remembering both kinds together is what lets a clipboard
  // that offers text and an image at once be announced once, while a single
  // kind behaves exactly like one remembered fingerprint: A, B, A is three
  // announcements. An empty read leaves them alone, so content that comes
  // back unchanged after the clipboard was emptied (its owner quit) is not
  // announced twice.
  struct Fingerprints {
    std::optional<std::string> text;
    std::optional<std::string> image;
    bool empty() const { return !text && !image; }
    bool contains(const std::string& hash) const { return text == hash || image == hash; }
  };
  Fingerprints remembered_;

  // What the clipboard is asked to keep should its owner quit, and the
  // fingerprint it has: the same content copied again by a new owner is
  // kept again without being encoded again.
  struct Kept {
    std::string hash;
    Clipboard::KeptContent content;
  };
  std::optional<Kept> kept_;

  // change_serial() as it stood at the last poll whose reads all settled:
  // while it stays the same the content is the same, and reading, decoding
  // and hashing it again would only confirm that. A read that failed (an
  // owner that ignored the request, a transfer cut short) does not count,
  // so that content is read again at the next poll.
  std::optional<uint64_t> last_read_serial_;
  // The serial whose refusals were noted already.
  std::optional<uint64_t> noted_serial_;
  std::vector<std::string> notes_;

  // change_serial() as the last poll during a pause saw it; cleared by the
  // first poll after the pause. Content still under that serial was copied
  // during the pause, so it is remembered without being announced and is
  // never captured, not even once the pause has ended.
  std::optional<uint64_t> serial_while_paused_;
};

}  // namespace orvane::clipboard
