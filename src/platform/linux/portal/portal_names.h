// The parts of the desktop portal's conventions that are plain text: the
// shortcut trigger as the portal writes it, and where a request's answer
// will appear.
#pragma once

#include <string>
#include <string_view>

#include "shell/desktop_keys.h"

namespace orvane::portal {

inline constexpr std::string_view kPortalBusName = "org.freedesktop.portal.Desktop";
inline constexpr std::string_view kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr std::string_view kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";
inline constexpr std::string_view kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
inline constexpr std::string_view kRequest = "org.freedesktop.portal.Request";
inline constexpr std::string_view kSession = "org.freedesktop.portal.Session";

// The one shortcut we bind, by id and by the description the desktop shows.
inline constexpr std::string_view kToggleShortcutId = "toggle";
inline constexpr std::string_view kToggleShortcutDescription = "Show or hide Orvane";

// The preferred trigger in the portal's trigger format (freedesktop's shortcut syntax): modifiers
// CTRL, ALT, SHIFT, LOGO joined by "+", then the key's symbol name
// (Super+V is "LOGO+v").
std::string portal_trigger(const shell::Accelerator& combination);

// The object path of the Request the portal makes for a call of ours made
// with `token` as its handle_token, known before the call so that its
// Response cannot be missed. `unique_name` is our connection's name
// (":1.42" gives "1_42").
std::string request_path(std::string_view unique_name, std::string_view token);
// The same for a session made with `token` as its session_handle_token.
std::string session_path(std::string_view unique_name, std::string_view token);

}  // namespace orvane::portal
