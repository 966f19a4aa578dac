#include "clipboard/poller.h"

#include <utility>

#include "base/sha256.h"
#include "base/utf8.h"
#include "clipboard/base64.h"
#include "clipboard/image_ops.h"
#include "clipboard/payload.h"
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

ClipboardPoller::ClipboardPoller(std::shared_ptr<const CaptureFlags> flags)
    : flags_(flags ? std::move(flags) : std::make_shared<const CaptureFlags>()) {}

std::vector<std::string> ClipboardPoller::take_notes() { return std::exchange(notes_, {}); }

std::optional<std::string> ClipboardPoller::take_decision() { return std::exchange(decision_line_, std::nullopt); }

std::vector<Capture> ClipboardPoller::poll(Clipboard& clipboard) {
  read_large_content_ = false;
  const uint64_t serial = clipboard.change_serial();
  GateDecision gate = decide_gate(memory_, {flags_->self_write.load(), flags_->paused.load(), serial});
  if (gate.gate != PollGate::Read) {
    memory_ = std::move(gate.next);
    settled_ = gate.gate != PollGate::SelfWrite;
    if (gate.gate == PollGate::Paused && (described_serial_ != serial || described_gate_ != PollGate::Paused)) {
      decision_line_ = describe(PollOutcome::SkippedPaused, serial, 0);
      described_serial_ = serial;
      described_gate_ = PollGate::Paused;
    }
    return {};
  }
  // Read first, remember later: should the clipboard throw, the memory is
  // left as it was and the next poll starts over.
  Reading reading = read(clipboard, serial, gate.copied_during_pause);
  constexpr size_t kLarge = size_t{1} << 20;
  read_large_content_ =
      (reading.text && reading.text->size() >= kLarge) || (reading.image && reading.image->pixels.size() >= kLarge);
  PollDecision decision = decide_poll(gate.next, reading.facts);
  std::vector<Capture> captures = carry_out(clipboard, reading, decision);
  memory_ = std::move(decision.next);
  if (!captures.empty()) {
    notes_.insert(notes_.end(), std::make_move_iterator(reading.rich.notes.begin()),
                  std::make_move_iterator(reading.rich.notes.end()));
  }
  notes_.insert(notes_.end(), std::make_move_iterator(decision.notes.begin()),
                std::make_move_iterator(decision.notes.end()));
  settled_ = decision.outcome != PollOutcome::Discarded && reading.facts.settled;
  if (decision.outcome != PollOutcome::Discarded && (described_serial_ != serial || !captures.empty())) {
    decision_line_ = describe(decision.outcome, serial, captures.size());
    described_serial_ = serial;
    described_gate_ = PollGate::Read;
  }
  return captures;
}

ClipboardPoller::Reading ClipboardPoller::read(Clipboard& clipboard, uint64_t serial, bool copied_during_pause) {
  Reading reading;
  ReadFacts& facts = reading.facts;
  facts.serial = serial;
  facts.copied_during_pause = copied_during_pause;
  // Who owns it is asked first: a copy from an ignored application is not
  // read at all, not even its secret mark.
  reading.owner = copied_during_pause ? std::nullopt : clipboard.owner_app();
  if (reading.owner && flags_->ignored_apps.ignores(*reading.owner)) {
    facts.ignored_app = true;
    facts.serial_moved = clipboard.change_serial() != serial;
    return reading;
  }
  // Asked before the content is read; should the owner change in between,
  // the serial check at the end discards this read.
  facts.marked_secret = !copied_during_pause && clipboard.is_marked_secret();

  if (Result<std::string> text = clipboard.get_text(); text && !text->empty()) {
    // Fingerprint what the page will store, so the same text read twice
    // (however it was mangled) gets the same fingerprint, and the JSON
    // writer never meets invalid UTF-8.
    std::string valid = base::is_valid_utf8(*text) ? std::move(*text) : base::to_valid_utf8(*text);
    facts.text_hash = base::sha256_hex(valid);
    facts.text_has_nul = valid.find('\0') != std::string::npos;
    facts.text_size = valid.size();
    reading.text = std::move(valid);
  }
  // Skipped content is not read any further.
  if (!facts.marked_secret && !copied_during_pause) {
    reading.rich = read_rich(clipboard, reading.text.has_value());
    if (reading.rich.content) {
      // A copy of files: the list is the entry, and its fingerprint.
      facts.text_hash = base::sha256_hex(*reading.rich.content);
      facts.text_has_nul = false;
      facts.text_size = reading.rich.content->size();
      reading.text = std::move(*reading.rich.content);
      reading.rich.content.reset();
    }
  }
  if (Result<RgbaImage> image = clipboard.get_image()) {
    facts.image_hash = compute_image_hash(image->pixels, image->width, image->height);
    reading.image = std::move(*image);
  }
  facts.serial_moved = clipboard.change_serial() != serial;
  if (!facts.serial_moved) {
    Clipboard::ReadReport report = clipboard.read_report(serial);
    facts.settled = report.settled;
    facts.refusals = std::move(report.refusals);
  }
  return reading;
}

std::vector<Capture> ClipboardPoller::carry_out(Clipboard& clipboard, Reading& reading, PollDecision& decision) {
  std::vector<Capture> captures;
  if (decision.outcome == PollOutcome::Discarded) return captures;
  const ReadFacts& facts = reading.facts;
  std::optional<Clipboard::KeptContent> keep;
  // The text announced: the one copy shared with what is kept, for plain
  // text (it can run to a hundred megabytes).
  std::shared_ptr<const std::string> announced;
  std::optional<std::string> keep_hash;
  bool keep_is_text = false;
  switch (decision.keep) {
    case KeepChoice::Kept:
      keep = kept_;
      keep_hash = memory_.kept_hash;
      keep_is_text = memory_.kept_is_text;
      break;
    case KeepChoice::Text:
      // One copy of the text serves the announcement and what is kept.
      announced = std::make_shared<const std::string>(std::move(*reading.text));
      reading.text.reset();
      keep = Clipboard::KeptContent{reading.rich.offered_text ? reading.rich.offered_text : announced, nullptr,
                                    reading.rich.formats};
      keep_hash = facts.text_hash;
      keep_is_text = true;
      break;
    default: break;
  }
  if (decision.announce_text) {
    // Announced text is always kept (KeepChoice Text or Kept).
    if (!announced)
      announced = reading.text ? std::make_shared<const std::string>(std::move(*reading.text)) : keep->text;
    if (reading.rich.is_plain_text()) {
      captures.push_back(Capture::text(announced, *facts.text_hash));
    } else {
      std::optional<std::string> preview = reading.rich.preview;
      if (!preview) preview = base::code_point_prefix_if_longer(*announced, kTextPreviewCodePoints);
      captures.push_back(Capture::rich(announced, *facts.text_hash, reading.rich.content_type, std::move(preview),
                                       reading.rich.formats));
    }
    if (reading.owner) captures.back().set_source_app(reading.owner->name);
  }
  if (decision.announce_image) {
    // An image that cannot be encoded is still remembered, so the encoder is
    // not run on it again at every poll; it is then neither announced nor
    // kept.
    const RgbaImage& image = *reading.image;
    if (auto png = png_to_store(clipboard, image)) {
      std::optional<std::string> thumbnail = generate_thumbnail_base64(image.pixels, image.width, image.height);
      captures.push_back(Capture::image(std::make_shared<const std::string>(base64_encode(*png)), std::move(thumbnail),
                                        *facts.image_hash, image.width, image.height));
      if (reading.owner) captures.back().set_source_app(reading.owner->name);
      if (decision.keep == KeepChoice::Image) {
        keep = Clipboard::KeptContent{nullptr, std::move(png)};
        keep_hash = facts.image_hash;
      }
    }
  }
  if (decision.keep == KeepChoice::Nothing) {
    kept_ = {};
    clipboard.keep_when_owner_quits(std::nullopt, facts.serial);
  } else if (keep) {
    kept_ = *keep;
    clipboard.keep_when_owner_quits(std::move(keep), facts.serial);
  }
  // What is kept now goes into the memory the decision hands on.
  if (decision.keep == KeepChoice::Nothing) {
    decision.next.kept_hash.reset();
  } else if (keep_hash) {
    decision.next.kept_hash = std::move(keep_hash);
    decision.next.kept_is_text = keep_is_text;
  }
  return captures;
}

}  // namespace orvane::clipboard
