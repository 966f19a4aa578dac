#include "platform/linux/system_clipboard/fallback_clipboard.h"

namespace orvane {
namespace {

// How often an unavailable fallback is tried again, and the longest wait on
// the fallback before the primary is looked at again (it reconnects by
// itself, and its return moves only its own serial).
constexpr std::chrono::seconds kRetryEvery{1};

}  // namespace

FallbackClipboard::FallbackClipboard(std::shared_ptr<clipboard::Clipboard> primary,
                                     std::function<bool()> primary_connected, Opener open_fallback, Report report)
    : primary_(std::move(primary)),
      primary_connected_(std::move(primary_connected)),
      open_fallback_(std::move(open_fallback)),
      report_(std::move(report)) {}

std::shared_ptr<clipboard::Clipboard> FallbackClipboard::fallback() {
  std::lock_guard lock(mutex_);
  if (fallback_ || !open_fallback_ || std::chrono::steady_clock::now() < next_attempt_) return fallback_;
  next_attempt_ = std::chrono::steady_clock::now() + kRetryEvery;
  if (auto opened = open_fallback_(); opened && *opened) {
    fallback_ = std::move(*opened);
  } else if (report_) {
    report_("the X11 clipboard cannot stand in either: " + (opened ? std::string("none") : opened.error()));
  }
  return fallback_;
}

std::shared_ptr<clipboard::Clipboard> FallbackClipboard::active() {
  const bool connected = primary_connected_();
  std::shared_ptr<clipboard::Clipboard> other = connected ? nullptr : fallback();
  {
    std::lock_guard lock(mutex_);
    const bool on_fallback = other != nullptr;
    if (on_fallback != on_fallback_ && report_) {
      report_(on_fallback ? "capturing through X11 while the Wayland clipboard is gone"
                          : "capturing through the Wayland clipboard again");
    }
    on_fallback_ = on_fallback;
  }
  return other ? other : primary_;
}

uint64_t FallbackClipboard::change_serial() {
  std::shared_ptr<clipboard::Clipboard> other;
  {
    std::lock_guard lock(mutex_);
    other = fallback_;
  }
  return primary_->change_serial() + (other ? other->change_serial() : 0);
}

void FallbackClipboard::wait_for_change_or_stop(std::chrono::milliseconds at_most, const std::stop_token& stop) {
  if (primary_connected_()) return primary_->wait_for_change_or_stop(at_most, stop);
  auto other = fallback();
  const auto slice = std::min<std::chrono::milliseconds>(at_most, kRetryEvery);
  (other ? other : primary_)->wait_for_change_or_stop(slice, stop);
}

clipboard::Clipboard::ReadReport FallbackClipboard::read_report(uint64_t serial) {
  // Only the reads at the serial as it stands now can be told; the poller
  // discards reads across a change anyway.
  if (serial != change_serial()) return {false, {}};
  auto clipboard = active();
  return clipboard->read_report(clipboard->change_serial());
}

void FallbackClipboard::keep_when_owner_quits(std::optional<KeptContent> content, uint64_t serial) {
  if (serial != change_serial()) return;
  auto clipboard = active();
  clipboard->keep_when_owner_quits(std::move(content), clipboard->change_serial());
}

}  // namespace orvane
