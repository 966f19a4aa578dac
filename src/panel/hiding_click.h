// One click on the tray icon while the panel is shown reaches the core twice:
// the pointer monitor sees the press first and counts it as outside (a
// StatusNotifierItem's icon is drawn by the tray host, another process; an
// XEmbed icon sits inside the host's window), so the press hides the panel;
// then the icon reports its activation on the release, which would show the
// panel again. HidingClick remembers how the panel was last hidden so that
// the activation finishing that same click leaves it hidden.
//
// The activation belongs to the hiding press when the press was on the tray
// icon (however long the button was held), or when it comes at most
// ACTIVATION_FOLLOW_MS after the hide (the icon's rectangle may be unknown or
// stale, and a focus loss caused by the press hides the panel as well). Any
// later press while hidden starts a click of its own and ends the link.
//
// Thread-safe; in practice used from the main thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "panel/logical_rect.h"

namespace orvane::panel {

// Longer than a plain click (press to release and the host's message), far
// shorter than a deliberate second click.
inline constexpr uint64_t ACTIVATION_FOLLOW_MS = 600;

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
  // A press that hid nothing, or a show: no activation to absorb.
  void forget();
  // forget(), and the tray icon's place too.
  void clear();
  // The tray icon was activated at `now_ms` with the panel hidden. True when
  // this activation finishes the click that hid the panel; the link is used
  // up either way.
  bool absorbs_activation(uint64_t now_ms);

 private:
  struct Hide {
    uint64_t at_ms = 0;
    bool on_tray_icon = false;
  };
  std::mutex mutex_;
  std::optional<LogicalRect> tray_icon_;
  std::optional<Hide> last_hide_;
};

}  // namespace orvane::panel
