/*
 * Chooses the desktop keyboard facilities from the session kind: on Wayland a WaylandDesktopKeys
 * that recognises this program's own windows by app id, otherwise whatever the caller's X11
 * factory builds, logging which branch was taken.
 */
#include "platform/linux/wayland_keys/keys_for_session.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cctype>

#include "diagnostics/debug_log.h"
#include "platform/linux/wayland_keys/session_choice.h"
#include "platform/linux/wayland_keys/wayland_desktop_keys.h"

namespace orvane::wayland_keys {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // Compares lowercased bytes pairwise, so strings of different length never match; the unsigned
  // char parameters keep std::tolower defined for bytes above 127.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Our windows run through XWayland; the compositor lists them under their
// X class, which GTK takes from the program's name.
bool is_own_app_id(std::string_view app_id) {
  const char* program_class = gdk_get_program_class();
  const char* program_name = g_get_prgname();
  return (program_class && same_name(app_id, program_class)) || (program_name && same_name(app_id, program_name));
}

}  // namespace

std::unique_ptr<shell::DesktopKeys> desktop_keys_for_session(
    const std::function<std::unique_ptr<shell::DesktopKeys>()>& x11_keys) {
  if (current_session_kind() == SessionKind::Wayland) {
    diagnostics::debug_log("desktop keys: Wayland session");
    return std::make_unique<WaylandDesktopKeys>(is_own_app_id);
  }
  diagnostics::debug_log("desktop keys: X11 session");
  return x11_keys();
}

}  // namespace orvane::wayland_keys
