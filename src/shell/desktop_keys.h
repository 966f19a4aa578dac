// System-wide keyboard facilities of the desktop: a key combination that
// reaches us whichever application has the focus, and typing the paste key
// into another application's window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shell/result.h"
#include "shell/tray.h"

namespace orvane::shell {

// Modifier bits of a key combination.
inline constexpr uint32_t kModCtrl = 1u << 0;
inline constexpr uint32_t kModShift = 1u << 1;
inline constexpr uint32_t kModAlt = 1u << 2;
inline constexpr uint32_t kModSuper = 1u << 3;

// A key combination: modifier bits and one key, named as X names key symbols
// ("v", "F12", "space").
struct Accelerator {
  uint32_t modifiers = 0;
  std::string key;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// A top-level window of another application, as it was when remembered.
// An X id alone does not name a window for long: when its client quits, the
// server hands the id range to the next client. The owner's process id and
// the class tell whether an id still names the same client's window.
struct ForeignWindow {
  uint64_t id = 0;
  std::string wm_class;     // the class part of WM_CLASS; empty when unset
  std::string wm_instance;  // the instance part of WM_CLASS; empty when unset
  uint64_t pid = 0;         // the owning process (_NET_WM_PID); 0 when unknown
  friend bool operator==(const ForeignWindow&, const ForeignWindow&) = default;
};

// What the desktop, rather than Orvane, decided about the shortcut and the
// paste (on Wayland the desktop binds the shortcut and may offer no way to
// type into other windows), for the settings rows. Empty: nothing to say.
struct DesktopKeysNotice {
  std::string shortcut_trigger;  // the trigger the desktop reports ("Meta+V")
  std::string shortcut_problem;  // why no shortcut is bound
  std::string compositor_line;   // the binding to add to the compositor instead
  std::string paste_problem;     // why choosing an entry only copies it
};

class DesktopKeys {
 public:
  virtual ~DesktopKeys() = default;

  // Grabs `combination` system-wide in place of the current grab. On failure
  // (another client holds it, unknown key) the current grab stays. `on_press`
  // runs on the main thread with the pointer position standing in for the
  // tray icon, so the panel can be placed at the pointer.
  virtual Status grab_shortcut(const Accelerator& combination, std::function<void(const TrayIconEvent&)> on_press) = 0;
  virtual void release_shortcut() = 0;

  // The window that has the input focus now, when it is not one of ours.
  virtual std::optional<ForeignWindow> focused_window() = 0;

  // Gives `window` the focus and types `keys` into it, with every modifier
  // the user still holds released first. Answers false, typing nothing, when
  // the window has gone since it was remembered.
  virtual Result<bool> type_into(const ForeignWindow& window, const Accelerator& keys) = 0;

  // Any thread.
  virtual DesktopKeysNotice notice() { return {}; }

  // The window with this id as it is now (its class and owner read again);
  // nothing when no such window exists. A desktop that cannot tell answers
  // `remembered` unchanged.
  virtual std::optional<ForeignWindow> window_now(const ForeignWindow& remembered) { return remembered; }

  // Asks for `window` to be given the focus; false when it cannot take it.
  virtual bool request_focus(const ForeignWindow& /*window*/) { return true; }
  // The input focus is in `window` now (the focus moves asynchronously once
  // a window manager runs). A desktop that cannot tell answers true.
  virtual bool has_focus(const ForeignWindow& /*window*/) { return true; }

  // Puts the text now on the clipboard on the PRIMARY selection too, for the
  // terminals whose only paste key pastes PRIMARY.
  virtual Status copy_clipboard_to_primary() { return fail("The primary selection is not available on this desktop"); }

  // From hold_typing() to release_typing(), keys the user types are held
  // back, then typed in the order they came: what is typed right after a
  // choice lands after the pasted text. The paste keys themselves go
  // through. No-ops where this is not possible.
  virtual void hold_typing() {}
  virtual void release_typing() {}
  // After type_into(): waits until the target has fetched the pasted content
  // (a paste key only asks it to), or `at_most` has passed. True when it has.
  virtual bool wait_until_pasted(std::chrono::milliseconds /*at_most*/) { return true; }
};

}  // namespace orvane::shell
