#include "keys/paste_target.h"

#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "keys/accelerator.h"
#include "keys/terminal_classes.h"

namespace orvane::keys {
namespace {

std::mutex target_mutex;
std::optional<shell::ForeignWindow> target;  // guarded by target_mutex

// How often the focus is looked at while waiting, and how often it is asked
// for again (a window manager busy with our own unmapping may give the focus
// elsewhere after our first request).
constexpr std::chrono::milliseconds kFocusPoll{4};
constexpr std::chrono::milliseconds kFocusAskAgain{100};

void report(const std::string& line) {
  diagnostics::debug_log(line);
  fmt::print(stderr, "orvane: {}\n", line);
}

std::string describe(const shell::ForeignWindow& window) {
  return fmt::format("class={} instance={} pid={}", window.wm_class, window.wm_instance, window.pid);
}

// Waits for the focus change itself rather than for a fixed time: the paste
// key is typed as soon as the window has the focus, and never before.
bool focus_and_wait(shell::DesktopKeys& keys, const shell::ForeignWindow& window) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto asked = start;
  if (!keys.request_focus(window)) return false;
  while (!keys.has_focus(window)) {
    const auto now = Clock::now();
    if (now - start >= kFocusWait) return false;
    if (now - asked >= kFocusAskAgain) {
      asked = now;
      if (!keys.request_focus(window)) return false;
    }
    std::this_thread::sleep_for(kFocusPoll);
  }
  return true;
}

// Holds typing back from construction to destruction, whatever way the paste
// ends.
class TypingHeld {
 public:
  explicit TypingHeld(shell::DesktopKeys& keys) : keys_(keys) { keys_.hold_typing(); }
  ~TypingHeld() { keys_.release_typing(); }
  TypingHeld(const TypingHeld&) = delete;
  TypingHeld& operator=(const TypingHeld&) = delete;

 private:
  shell::DesktopKeys& keys_;
};

Status paste_into(shell::DesktopKeys& keys, const shell::ForeignWindow& window) {
  const auto now = keys.window_now(window);
  if (!now) {
    diagnostics::debug_log(fmt::format("paste: window 0x{:x} has gone; nothing pasted", window.id));
    return {};
  }
  if (!same_client(window, *now)) {
    // The application quit and the X server gave its id to another client.
    report(fmt::format("paste: window 0x{:x} now belongs to another client ({}; was {}); nothing pasted", window.id,
                       describe(*now), describe(window)));
    return {};
  }

  const PasteKeys paste = paste_keys_for(window.wm_class, window.wm_instance);
  if (paste.from_primary) {
    if (auto copied = keys.copy_clipboard_to_primary(); !copied) {
      report(fmt::format("paste: window 0x{:x} ({}) pastes the primary selection, which could not be set: {}",
                         window.id, window.wm_class, copied.error()));
      return fail(copied.error());
    }
  }
  if (!focus_and_wait(keys, window)) {
    report(fmt::format("paste: window 0x{:x} ({}) did not take the focus within {} ms; nothing pasted", window.id,
                       window.wm_class, kFocusWait.count()));
    return fail("The window to paste into did not take the focus; the entry is on the clipboard");
  }
  const auto typed = keys.type_into(window, paste.keys);
  if (!typed) {
    report(fmt::format("paste: not pasted into window 0x{:x} ({}): {}", window.id, window.wm_class, typed.error()));
    return fail(typed.error());
  }
  if (!*typed) {
    diagnostics::debug_log(fmt::format("paste: window 0x{:x} has gone; nothing pasted", window.id));
    return {};
  }
  diagnostics::debug_log(fmt::format("paste: window 0x{:x} class={} keys={} terminal={}", window.id, window.wm_class,
                                     accelerator_label(paste.keys),
                                     is_terminal_class(window.wm_class, window.wm_instance)));
  if (!keys.wait_until_pasted(kPasteTakenWait)) {
    diagnostics::debug_log(
        fmt::format("paste: window 0x{:x} did not fetch the content within {} ms", window.id, kPasteTakenWait.count()));
  }
  return {};
}

}  // namespace

bool same_client(const shell::ForeignWindow& remembered, const shell::ForeignWindow& now) {
  return remembered.id == now.id && remembered.wm_class == now.wm_class && remembered.wm_instance == now.wm_instance &&
         remembered.pid == now.pid;
}

void remember_paste_target(shell::App& app) {
  shell::DesktopKeys* keys = app.desktop_keys();
  std::optional<shell::ForeignWindow> focused = keys ? keys->focused_window() : std::nullopt;
  std::lock_guard lock(target_mutex);
  target = std::move(focused);
}

Status paste_into_remembered(shell::App& app, const std::function<void()>& hide) {
  std::optional<shell::ForeignWindow> window;
  {
    std::lock_guard lock(target_mutex);
    window = std::exchange(target, std::nullopt);
  }
  shell::DesktopKeys* keys = app.desktop_keys();
  if (!window || !keys) {
    if (hide) hide();
    if (!keys) return fail("Pasting is not available on this desktop");
    diagnostics::debug_log("paste: no window to paste into");
    return {};
  }
  // Held from before the panel hides: a key typed at once must reach neither
  // the panel nor the target ahead of the paste.
  const TypingHeld held(*keys);
  if (hide) hide();
  return paste_into(*keys, *window);
}

}  // namespace orvane::keys
