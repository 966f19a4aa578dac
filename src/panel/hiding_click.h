// One click on the tray icon while the panel is shown reaches the core twice:
// the pointer monitor sees the press first and counts it as outside (a
// StatusNotifierItem's icon is drawn by the tray host, another process; an
// XEmbed icon sits inside the host's window), so the press hides the panel;
// then the icon reports its activation on the release, which would show the
// panel again. HidingClick remembers the press on the icon that hid the panel
// so that the activation finishing that same click leaves it hidden.
//
// An activation is absorbed only after a press on the tray icon, and only
// within ACTIVATION_FOLLOW_MS of that press. A hide with no press on the icon
// (a focus loss, a press elsewhere) absorbs nothing, so the next activation
// shows the panel. The press may also reach us just after the focus loss it
// caused has hidden the panel; a press on the icon that comes within
// PRESS_AFTER_FOCUS_LOSS_MS of such a hide counts as the hiding press. Any
// other press while hidden starts a click of its own and ends the link.
//
// Thread-safe; in practice used from the main thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "panel/logical_rect.h"

namespace orvane::panel {

// Longer than a plain click (press to release and the host's message) even
// when a busy machine handles each of them late; a deliberate second click
// ends the link with its own press, so a long limit absorbs nothing it
// should not.
inline constexpr uint64_t ACTIVATION_FOLLOW_MS = 1500;
// The focus-out a press causes and the press itself come through different
// connections; either may be handled first, a few milliseconds apart, or a
// few hundred on a busy machine. Still shorter than leaving a window and
// reaching for the tray icon.
inline constexpr uint64_t PRESS_AFTER_FOCUS_LOSS_MS = 400;

class HidingClick {
 public:
  // Where the tray icon lay when it last showed the panel, in logical
  // desktop pixels.
  void note_tray_icon(const LogicalRect& icon);
  // A press at (x, y), logical desktop pixels, hid the panel at `now_ms`.
  void press_hid_panel(double x, double y, uint64_t now_ms);
  // The panel hid at `now_ms` for a cause that a press on the icon may have
  // set off (the focus moving to the tray host).
  void hid_panel(uint64_t now_ms);
  // A press at (x, y) while the panel was hidden.
  void press_while_hidden(double x, double y, uint64_t now_ms);
  // A show: no activation to absorb.
  void forget();
  // forget(), and the tray icon's place too.
  void clear();
  // The tray icon was activated at `now_ms` with the panel hidden. True when
  // this activation finishes the click whose press on the icon hid the
  // panel; the link is used up either way.
  bool absorbs_activation(uint64_t now_ms);

 private:
  bool on_icon(double x, double y) const { return tray_icon_ && tray_icon_->contains(x, y); }

  std::mutex mutex_;
  std::optional<LogicalRect> tray_icon_;
  std::optional<uint64_t> icon_press_at_ms_;  // the press on the icon that hid the panel
  std::optional<uint64_t> focus_hide_at_ms_;  // a hide by focus loss, waiting for its press
};

}  // namespace orvane::panel
