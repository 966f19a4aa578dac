// TEMPORARY stand-in until the tray branch lands.
#pragma once
#include <atomic>
#include <cstdint>
#include "shell/app.h"
namespace orvane::tray {
extern std::atomic<bool> WINDOW_VISIBLE;
extern std::atomic<uint64_t> LAST_WINDOW_SHOWN_AT_MS;
extern std::atomic<bool> MOUSE_INSIDE_WINDOW;
inline constexpr uint64_t SHOW_GRACE_MS = 100;
uint64_t now_unix_ms();
uint64_t elapsed_since_ms(uint64_t since);
bool set_app_handle(shell::AppHandle app);
shell::AppHandle app_handle();
}
