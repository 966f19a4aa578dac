// Process-wide panel state shared by the tray click handler, the window-event
// handler, the pointer monitor and the window commands (which run on worker
// threads). Plain atomics with sequentially consistent access and no lock:
// each step on a flag stands on its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/app.h"

namespace orvane::tray {

// The panel is believed to be on screen.
extern std::atomic<bool> WINDOW_VISIBLE;
// Milliseconds since the epoch of the last show; 0 whenever hidden.
extern std::atomic<uint64_t> LAST_WINDOW_SHOWN_AT_MS;
// The pointer was last seen inside the panel.
extern std::atomic<bool> MOUSE_INSIDE_WINDOW;

// A focus loss or an outside press this soon after a show is ignored: the
// click that showed the panel must not also hide it.
inline constexpr uint64_t SHOW_GRACE_MS = 100;

// Wall clock in whole milliseconds since the epoch; 0 before the epoch.
uint64_t now_unix_ms();
// now_unix_ms() - since, saturating at 0.
uint64_t elapsed_since_ms(uint64_t since);
// True while a show at `shown_at` (0: never shown) is still within the grace
// period.
bool within_show_grace(uint64_t shown_at);

// APP_HANDLE: filled at most once, for code that is handed no application
// (the pointer monitor's callback, hide_panel_window). Returns false and keeps
// the first value when already filled.
bool set_app_handle(shell::AppHandle app);
// Empty until set_app_handle succeeded.
shell::AppHandle app_handle();

}  // namespace orvane::tray
