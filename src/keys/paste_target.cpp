#include "keys/paste_target.h"

#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "keys/terminal_classes.h"

namespace orvane::keys {
namespace {

std::mutex target_mutex;
std::optional<shell::ForeignWindow> target;  // guarded by target_mutex

}  // namespace

void remember_paste_target(shell::App& app) {
  shell::DesktopKeys* keys = app.desktop_keys();
  std::optional<shell::ForeignWindow> focused = keys ? keys->focused_window() : std::nullopt;
  std::lock_guard lock(target_mutex);
  target = std::move(focused);
}

Status paste_into_remembered(shell::App& app) {
  std::optional<shell::ForeignWindow> window;
  {
    std::lock_guard lock(target_mutex);
    window = std::exchange(target, std::nullopt);
  }
  if (!window) {
    diagnostics::debug_log("paste: no window to paste into");
    return {};
  }
  shell::DesktopKeys* keys = app.desktop_keys();
  if (!keys) return fail("Pasting is not available on this desktop");
  const shell::Accelerator paste = paste_keys_for(window->wm_class);
  const auto typed = keys->type_into(*window, paste);
  if (!typed) {
    const std::string line =
        fmt::format("paste: not pasted into window 0x{:x} ({}): {}", window->id, window->wm_class, typed.error());
    diagnostics::debug_log(line);
    fmt::print(stderr, "orvane: {}\n", line);
    return fail(typed.error());
  }
  if (!*typed) {
    diagnostics::debug_log(fmt::format("paste: window 0x{:x} has gone; nothing pasted", window->id));
    return {};
  }
  diagnostics::debug_log(fmt::format("paste: window 0x{:x} class={} terminal={}", window->id, window->wm_class,
                                     is_terminal_class(window->wm_class)));
  return {};
}

}  // namespace orvane::keys
