// One poll of the clipboard monitor: what is on the clipboard now that has
// not been announced yet. Kept apart from the thread so it can be tested with
// a fake clipboard and no clock. The reading is done here; what to make of
// it is decided by the pure functions of poll_decision.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/capture_flags.h"
#include "clipboard/clipboard.h"
#include "clipboard/payload.h"
#include "clipboard/poll_decision.h"
#include "clipboard/rich_reading.h"
#include "shell/app.h"

namespace orvane::clipboard {

class ClipboardPoller {
 public:
  // Reads the pause and the self-write flag from `flags` (none given: flags
  // of its own, never raised).
  explicit ClipboardPoller(std::shared_ptr<const CaptureFlags> flags = nullptr);

  // The captures to announce with `clipboard-changed`, in order (text
  // before image); empty when there is nothing new. Does nothing while our
  // own write is in progress or capture is paused.
  // May throw only what the clipboard itself throws; the state is then left
  // as it was, so the next poll simply tries again.
  std::vector<Capture> poll(Clipboard& clipboard);

  // Lines for the log about content that was refused since the last call
  // (each said once while it stays on the clipboard).
  std::vector<std::string> take_notes();

  // What the last poll decided about a change it had not decided about
  // before (read, skipped as secret, skipped while paused), once; nothing
  // when it decided nothing new. For the log, where tests wait for it.
  std::optional<std::string> take_decision();

  // False while a read that failed waits to be made again: the monitor must
  // then poll even where the clipboard reports its changes.
  // (A poll skipped for our own write counts too: the write ends without
  // any change being reported.)
  bool settled() const { return settled_; }

  // Whether the last poll read content of 1 MiB or more (a screenshot, a
  // long text): its buffers are freed by now, and worth giving back.
  bool read_large_content() const { return read_large_content_; }

 private:
  // The facts of one read and the content behind them.
  struct Reading {
    ReadFacts facts;
    std::optional<std::string> text;
    std::optional<RgbaImage> image;
    // A copy of files in place of the text, or the HTML beside it.
    RichReading rich;
    std::optional<OwnerApp> owner;
  };
  Reading read(Clipboard& clipboard, uint64_t serial, bool copied_during_pause);
  std::vector<Capture> carry_out(Clipboard& clipboard, Reading& reading, PollDecision& decision);

  std::shared_ptr<const CaptureFlags> flags_;
  PollMemory memory_;
  // The content the clipboard keeps for when its owner quits (its
  // fingerprint is in memory_).
  Clipboard::KeptContent kept_;
  std::vector<std::string> notes_;
  std::optional<std::string> decision_line_;
  bool settled_ = false;
  bool read_large_content_ = false;
  // The last serial a decision was said for, and the gate that said it.
  std::optional<uint64_t> described_serial_;
  PollGate described_gate_ = PollGate::Read;
};

}  // namespace orvane::clipboard
