#include "panel/hiding_click.h"

namespace orvane::panel {

void HidingClick::note_tray_icon(const LogicalRect& icon) {
  const std::lock_guard lock(mutex_);
  tray_icon_ = icon;
}

void HidingClick::press_hid_panel(double x, double y, uint64_t now_ms) {
  const std::lock_guard lock(mutex_);
  last_hide_ = Hide{now_ms, tray_icon_ && tray_icon_->contains(x, y)};
}

void HidingClick::hid_panel(uint64_t now_ms) {
  const std::lock_guard lock(mutex_);
  last_hide_ = Hide{now_ms, false};
}

void HidingClick::forget() {
  const std::lock_guard lock(mutex_);
  last_hide_.reset();
}

void HidingClick::clear() {
  const std::lock_guard lock(mutex_);
  last_hide_.reset();
  tray_icon_.reset();
}

bool HidingClick::absorbs_activation(uint64_t now_ms) {
  const std::lock_guard lock(mutex_);
  if (!last_hide_) return false;
  const Hide hide = *last_hide_;
  last_hide_.reset();
  if (hide.on_tray_icon) return true;
  const uint64_t elapsed = now_ms > hide.at_ms ? now_ms - hide.at_ms : 0;
  return elapsed <= ACTIVATION_FOLLOW_MS;
}

}  // namespace orvane::panel
