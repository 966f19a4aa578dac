// The pure half of a clipboard poll: given what the poller remembers and the
// facts one read found (fingerprints and flags, never the content), what to
// announce, what to keep for when the owner quits, what to log and what to
// remember next. No clipboard, no clock, no encoder: tested with a table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::clipboard {

// The fingerprints of what the clipboard offered at the last read that found
// anything, one per kind. Content is new when its fingerprint is not among
// them. Remembering both kinds together is what lets a clipboard that offers
// text and an image at once be announced once, while a single kind behaves
// exactly like one remembered fingerprint: A, B, A is three announcements.
// An empty read leaves them alone, so content that comes back unchanged
// after the clipboard was emptied (its owner quit) is not announced twice.
struct Fingerprints {
  std::optional<std::string> text;
  std::optional<std::string> image;
  bool empty() const { return !text && !image; }
  bool contains(const std::string& hash) const { return text == hash || image == hash; }
  bool operator==(const Fingerprints&) const = default;
};

// What the poller carries from one poll to the next.
struct PollMemory {
  Fingerprints remembered;
  // The fingerprint of the content the clipboard keeps for when its owner
  // quits, and whether it is text: the same content read again is kept again
  // without being encoded again.
  std::optional<std::string> kept_hash;
  bool kept_is_text = false;
  // change_serial() at the last poll whose reads all settled: while it stays
  // the same the content is the same. A read that failed does not count.
  std::optional<uint64_t> last_read_serial;
  // The serial whose refusals were noted already.
  std::optional<uint64_t> noted_serial;
  // change_serial() as the last poll during a pause saw it; cleared by the
  // first poll after the pause. Content still under that serial was copied
  // during the pause and is never captured.
  std::optional<uint64_t> serial_while_paused;
  bool operator==(const PollMemory&) const = default;
};

// Before anything is read: whether to read at all.
enum class PollGate { SelfWrite, Paused, Unchanged, Read };

struct GateInput {
  bool self_write = false;
  bool paused = false;
  uint64_t serial = 0;
};

struct GateDecision {
  PollGate gate = PollGate::Read;
  // The content at this serial was copied during the pause just ended.
  bool copied_during_pause = false;
  PollMemory next;
};

GateDecision decide_gate(const PollMemory& memory, const GateInput& input);

// What one read found. Hashes are of the content the page would store.
struct ReadFacts {
  uint64_t serial = 0;
  bool marked_secret = false;
  // Copied from an application the user listed under "Never keep copies
  // from": nothing was read.
  bool ignored_app = false;
  bool copied_during_pause = false;
  std::optional<std::string> text_hash;  // non-empty text was read
  bool text_has_nul = false;
  size_t text_size = 0;
  std::optional<std::string> image_hash;  // an image was read
  // The owner changed while we read: text, image and mark may come from
  // different owners.
  bool serial_moved = false;
  bool settled = true;
  std::vector<std::string> refusals;
};

enum class PollOutcome {
  Discarded,       // the owner changed mid-read; read again next poll
  SkippedSecret,   // marked secret by its owner
  SkippedPaused,   // copied while capture was paused
  SkippedIgnored,  // copied from an application the user ignores
  Read,            // read; the announcements say what was new
};

// What to ask the clipboard to keep for when its owner quits.
enum class KeepChoice {
  Leave,    // nothing new was read: the last choice stands
  Nothing,  // the content was skipped: keep nothing
  Text,     // the text read now
  Image,    // the image read now (once encoded; Leave should that fail)
  Kept,     // what is kept already (the same content read again)
};

struct PollDecision {
  PollOutcome outcome = PollOutcome::Read;
  bool announce_text = false;
  bool announce_image = false;
  KeepChoice keep = KeepChoice::Leave;
  std::vector<std::string> notes;
  PollMemory next;
};

PollDecision decide_poll(const PollMemory& memory, const ReadFacts& facts);

// One line for the log saying what a poll decided, e.g. "clipboard change 7:
// skipped as secret"; tests wait for these lines instead of sleeping.
std::string describe(PollOutcome outcome, uint64_t serial, size_t announced);

}  // namespace orvane::clipboard
