// The panel window's one owner. Its state is process-wide and read from the
// main thread (tray click, window events, pointer monitor) and from worker
// threads (the window commands). Only show() and hide() change whether the
// panel counts as shown, and each sets every flag that goes with it, so no
// path can leave them disagreeing. Plain atomics with sequentially consistent
// access and no lock: each step on a flag stands on its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "panel/hiding_click.h"
#include "shell/app.h"
#include "shell/tray.h"
#include "shell/window.h"

namespace orvane::panel {

namespace test_support {
struct PanelProbe;
}  // namespace test_support

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kNativeMouseMoved = "native-mouse-moved";
inline constexpr std::string_view kNativeMouseLeft = "native-mouse-left";

class Panel {
 public:
  // The panel is believed to be on screen.
  bool visible() const { return window_visible_.load(); }
  // Milliseconds since the epoch of the last show; 0 whenever hidden.
  uint64_t shown_at_ms() const { return last_window_shown_at_ms_.load(); }
  // A show happened less than SHOW_GRACE_MS before `now_ms`.
  bool within_show_grace(uint64_t now_ms) const;

  // Marks the panel shown (the time first, then visible, both before the
  // window appears, so the grace period covers what the show itself causes),
  // places it under the tray icon when `click` is given, then shows and
  // focuses it (errors ignored).
  void show(shell::Window& window, const std::optional<shell::TrayIconEvent>& click);
  // Tells the page the pointer has left (once the application handle is
  // known), hides the window (errors ignored; none given: the window is gone)
  // and marks the panel hidden with the pointer outside. Never fails.
  void hide(shell::Window* window);

  // Runs on every show, just before the window appears, while the window the
  // user came from still has the focus (to paste into it later). Set once at
  // start, before the event loop handles anything.
  void set_before_show(std::function<void(shell::App&)> hook) { before_show_ = std::move(hook); }

  // The pointer was last seen inside the panel.
  bool pointer_inside() const { return mouse_inside_window_.load(); }
  void note_pointer_inside() { mouse_inside_window_.store(true); }
  // Clears the pointer-inside flag in one step; true when it was set, so a
  // leave is announced exactly once.
  bool take_pointer_inside() { return mouse_inside_window_.exchange(false); }

  // The application handle, filled at most once, for code that is handed no
  // application (the pointer monitor's callback, the hide). Returns false and
  // keeps the first value when already filled.
  bool set_app_handle(shell::AppHandle app);
  // Empty until set_app_handle succeeded.
  shell::AppHandle app_handle() const;

  // How the panel was last hidden, so that a tray click whose press hid it
  // does not show it again on its release.
  HidingClick& hiding_click() { return hiding_click_; }

 private:
  friend struct test_support::PanelProbe;

  std::atomic<bool> window_visible_{false};
  std::atomic<uint64_t> last_window_shown_at_ms_{0};
  std::atomic<bool> mouse_inside_window_{false};
  std::function<void(shell::App&)> before_show_;

  // A set-once cell: the first setter wins the race for the slot, writes the
  // value, then publishes it. Readers copy the pointer only once it is
  // published, so no lock is needed and the value never changes.
  enum class Cell : int { Empty, Filling, Filled };
  std::atomic<Cell> app_cell_{Cell::Empty};
  shell::AppHandle app_value_;

  HidingClick hiding_click_;
};

// The process's one panel.
Panel& the_panel();

// Hides a visible panel; shows a hidden one, placed under the tray icon when
// `click` is given, else where it last was. A click whose press already hid
// the panel (HidingClick) leaves it hidden. Never fails. Decided and done on
// the main thread, whatever thread calls (a caller elsewhere waits for it),
// so two toggles never both act on the same look at the panel.
void toggle_window(const shell::AppHandle& app, const std::optional<shell::TrayIconEvent>& click);

// Shows the panel (placed under the tray icon when `click` is given) when it
// is hidden; when it is shown, only gives it the focus. Never hides it: what
// the tray menu's "Open Orvane" does. Never fails.
void open_window(const shell::AppHandle& app, const std::optional<shell::TrayIconEvent>& click);

// Shows and focuses the window where it is and marks the panel shown.
void show_panel_window(shell::Window& window);

// The one hide sequence (Panel::hide), for every hide path.
void hide_panel_window(shell::Window& window);

// Body of the command `toggle_main_window`: toggles without placement.
void toggle_main_window(const shell::AppHandle& app);

// Body of the command `hide_window`: hides the panel when the window exists.
void hide_window(const shell::AppHandle& app);

}  // namespace orvane::panel
