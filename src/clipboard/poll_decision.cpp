#include "clipboard/poll_decision.h"

#include <utility>

namespace orvane::clipboard {

GateDecision decide_gate(const PollMemory& memory, const GateInput& input) {
  GateDecision decision{.gate = PollGate::Read, .copied_during_pause = false, .next = memory};
  // The flag is read before the clipboard is touched; a write that starts
  // after this point changes the serial and is caught after the read.
  if (input.self_write) {
    decision.gate = PollGate::SelfWrite;
    return decision;
  }
  // Paused: nothing is read. Only the serial is noted, and since a change
  // wakes the monitor, it is noted right after each copy made during the
  // pause.
  if (input.paused) {
    decision.gate = PollGate::Paused;
    decision.next.serial_while_paused = input.serial;
    return decision;
  }
  // The first poll after a pause: content still under the serial noted
  // during the pause was copied then. A serial that moved on since means a
  // copy made after the resume.
  if (memory.serial_while_paused) {
    decision.copied_during_pause = *memory.serial_while_paused == input.serial;
    decision.next.serial_while_paused.reset();
  }
  if (memory.last_read_serial == input.serial) decision.gate = PollGate::Unchanged;
  return decision;
}

PollDecision decide_poll(const PollMemory& memory, const ReadFacts& facts) {
  PollDecision decision{.next = memory};
  if (facts.serial_moved) {
    decision.outcome = PollOutcome::Discarded;
    return decision;
  }
  const bool secret = facts.marked_secret || facts.copied_during_pause || facts.ignored_app;
  bool skipped = secret;
  std::vector<std::string> notes;

  if (facts.text_hash) {
    if (facts.text_has_nul) {
      // The history keeps text as text: a NUL would cut the stored row
      // short, so the content is refused whole rather than stored as
      // something else.
      skipped = true;
      notes.push_back("clipboard text not stored: it holds NUL characters (" + std::to_string(facts.text_size) +
                      " bytes)");
    } else if (!secret) {
      decision.keep = memory.kept_hash == facts.text_hash && memory.kept_is_text ? KeepChoice::Kept : KeepChoice::Text;
      decision.announce_text = !memory.remembered.contains(*facts.text_hash);
    }
  }
  if (facts.image_hash && !secret) {
    if (!memory.remembered.contains(*facts.image_hash)) {
      decision.announce_image = true;
      if (decision.keep == KeepChoice::Leave) decision.keep = KeepChoice::Image;
    } else if (decision.keep == KeepChoice::Leave && memory.kept_hash == facts.image_hash) {
      decision.keep = KeepChoice::Kept;
    }
  }

  if (memory.noted_serial != facts.serial) {
    for (const std::string& refusal : facts.refusals) notes.push_back(refusal);
    decision.notes = std::move(notes);
    decision.next.noted_serial = facts.serial;
  }
  if (!facts.refusals.empty()) skipped = true;
  if (skipped) decision.keep = KeepChoice::Nothing;

  Fingerprints seen{facts.text_hash, facts.image_hash};
  if (facts.copied_during_pause) {
    // Copied during the pause: never captured at this serial, and not
    // remembered either, so copying it again after the resume is a copy like
    // any other.
    decision.next.remembered = {};
  } else if (!seen.empty()) {
    decision.next.remembered = std::move(seen);
  }
  decision.next.last_read_serial = facts.settled ? std::optional(facts.serial) : std::nullopt;
  decision.outcome = facts.copied_during_pause ? PollOutcome::SkippedPaused
                     : facts.ignored_app       ? PollOutcome::SkippedIgnored
                     : facts.marked_secret     ? PollOutcome::SkippedSecret
                                               : PollOutcome::Read;
  return decision;
}

std::string describe(PollOutcome outcome, uint64_t serial, size_t announced) {
  std::string line = "clipboard change " + std::to_string(serial) + ": ";
  switch (outcome) {
    case PollOutcome::Discarded: return line + "the owner changed while it was read; reading again";
    case PollOutcome::SkippedSecret: return line + "skipped as secret";
    case PollOutcome::SkippedPaused: return line + "skipped while paused";
    case PollOutcome::SkippedIgnored: return line + "skipped: copied from an ignored application";
    case PollOutcome::Read: break;
  }
  return line + "read, " + std::to_string(announced) + (announced == 1 ? " new capture" : " new captures");
}

}  // namespace orvane::clipboard
