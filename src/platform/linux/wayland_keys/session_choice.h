// Which desktop keyboard facilities fit this session. The toolkit runs on X
// in both kinds of session (through XWayland on Wayland), so the session
// itself is asked, never the toolkit's backend.
#pragma once

#include <string>
#include <string_view>

namespace orvane::wayland_keys {

enum class SessionKind { X11, Wayland };

// `xdg_session_type` ("wayland", "x11", "tty", ...) decides when it names a
// graphical session; otherwise a set `wayland_display` means Wayland. Null
// stands for an unset variable.
SessionKind session_kind(const char* xdg_session_type, const char* wayland_display);

// From this process's environment.
SessionKind current_session_kind();

// What to add to the compositor's configuration so that a key runs
// `orvane toggle`, for compositors whose desktop offers no shortcut portal.
// Chosen by `XDG_CURRENT_DESKTOP` (and Hyprland's own variable); sway's line,
// which i3-like compositors share, when nothing else fits.
std::string compositor_binding_line(const char* xdg_current_desktop, const char* hyprland_signature);

// From this process's environment.
std::string current_compositor_binding_line();

}  // namespace orvane::wayland_keys
