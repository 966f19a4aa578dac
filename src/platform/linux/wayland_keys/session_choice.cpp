/*
 * Decides the session kind and the compositor binding line from environment variables; each
 * decision is a pure function over the raw values plus a wrapper that reads getenv, so the choice
 * can be driven with any values.
 */
#include "platform/linux/wayland_keys/session_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace orvane::wayland_keys {
namespace {

bool contains_word(std::string_view list, std::string_view word) {
  // XDG_CURRENT_DESKTOP is a colon-separated list ("sway", "Hyprland",
  // "KDE", "ubuntu:GNOME"); names are compared without regard to case.
  size_t start = 0;
  // Running while start <= size visits an empty last item too: for "a:" the items are "a" then "",
  // after which start becomes 3 and the loop ends.
  while (start <= list.size()) {
    const size_t end = std::min(list.find(':', start), list.size());
    const std::string_view item = list.substr(start, end - start);
    if (std::ranges::equal(item, word,
                           [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); })) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

SessionKind session_kind(const char* xdg_session_type, const char* wayland_display) {
  const std::string_view type = xdg_session_type ? xdg_session_type : "";
  if (type == "wayland") return SessionKind::Wayland;
  if (type == "x11") return SessionKind::X11;
  // Any other session type, or none, falls back to WAYLAND_DISPLAY, where an empty value counts as
  // unset.
  return wayland_display && *wayland_display ? SessionKind::Wayland : SessionKind::X11;
}

SessionKind current_session_kind() {
  return session_kind(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
}

std::string compositor_binding_line(const char* xdg_current_desktop, const char* hyprland_signature) {
  const std::string_view desktops = xdg_current_desktop ? xdg_current_desktop : "";
  // A non-empty Hyprland signature wins whatever XDG_CURRENT_DESKTOP says; for a list naming
  // several compositors, the earliest check here decides.
  if ((hyprland_signature && *hyprland_signature) || contains_word(desktops, "Hyprland")) {
    return "bind = SUPER, V, exec, orvane toggle";
  }
  if (contains_word(desktops, "river")) return "riverctl map normal Super V spawn 'orvane toggle'";
  if (contains_word(desktops, "labwc")) {
    return R"(<keybind key="W-v"><action name="Execute" command="orvane toggle" /></keybind>)";
  }
  if (contains_word(desktops, "Wayfire")) return "binding_orvane = <super> KEY_V\ncommand_orvane = orvane toggle";
  return "bindsym Mod4+v exec orvane toggle";
}

std::string current_compositor_binding_line() {
  return compositor_binding_line(std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("HYPRLAND_INSTANCE_SIGNATURE"));
}

}  // namespace orvane::wayland_keys
