/*
 * Tracks the press on the tray icon that hid the panel, so that the activation finishing that
 * click can be absorbed. Presses and hides set or clear two timestamps under one mutex, and
 * absorbs_activation consumes them.
 */
#include "panel/hiding_click.h"

#include <utility>

namespace orvane::panel {
namespace {

// Gives zero when now_ms is not after since_ms, so a stamp of 200 against a now of 100 yields 0
// instead of wrapping.
uint64_t elapsed(uint64_t since_ms, uint64_t now_ms) { return now_ms > since_ms ? now_ms - since_ms : 0; }

}  // namespace

void HidingClick::note_tray_icon(const LogicalRect& icon) {
  const std::lock_guard lock(mutex_);
  tray_icon_ = icon;
}

void HidingClick::press_hid_panel(double x, double y, uint64_t now_ms) {
  const std::lock_guard lock(mutex_);
  focus_hide_at_ms_.reset();
  icon_press_at_ms_.reset();
  if (on_icon(x, y)) icon_press_at_ms_ = now_ms;
}

void HidingClick::hid_panel(uint64_t now_ms) {
  const std::lock_guard lock(mutex_);
  icon_press_at_ms_.reset();
  focus_hide_at_ms_ = now_ms;
}

void HidingClick::press_while_hidden(double x, double y, uint64_t now_ms) {
  const std::lock_guard lock(mutex_);
  // With a hide at 1000, a press on the icon at 1300 counts as the hiding press (300 ≤ 400), but
  // one at 1500 does not.
  const bool follows_focus_loss = focus_hide_at_ms_ && elapsed(*focus_hide_at_ms_, now_ms) <= PRESS_AFTER_FOCUS_LOSS_MS;
  focus_hide_at_ms_.reset();
  icon_press_at_ms_.reset();
  // The press that moved the focus to the tray host: it hid the panel.
  if (follows_focus_loss && on_icon(x, y)) icon_press_at_ms_ = now_ms;
}

void HidingClick::forget() {
  const std::lock_guard lock(mutex_);
  icon_press_at_ms_.reset();
  focus_hide_at_ms_.reset();
}

void HidingClick::clear() {
  const std::lock_guard lock(mutex_);
  icon_press_at_ms_.reset();
  focus_hide_at_ms_.reset();
  tray_icon_.reset();
}

bool HidingClick::absorbs_activation(uint64_t now_ms) {
  const std::lock_guard lock(mutex_);
  const auto press = std::exchange(icon_press_at_ms_, std::nullopt);
  focus_hide_at_ms_.reset();
  return press && elapsed(*press, now_ms) <= ACTIVATION_FOLLOW_MS;
}

}  // namespace orvane::panel
