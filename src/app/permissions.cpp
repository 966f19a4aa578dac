/*
 * Decides which shell plugin commands the page may call, by checking each one against a fixed
 * table of facilities and the command names granted on them. is_permitted splits a
 * "plugin:facility|command" string with base::parse_plugin_command and accepts it only when one
 * grant names both that facility and that command; a string that does not parse is refused. The
 * table is the whole policy: there is no state and nothing is configured at run time, and each
 * check is a linear scan over fifteen short entries.
 */
#include "app/permissions.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "base/plugin_command.h"

namespace orvane::app {
namespace {

// Pairs one facility with the command names granted on it. Matching is exact string equality on
// both parts.
struct FacilityGrant {
  std::string_view facility;
  std::initializer_list<std::string_view> commands;
};

// Everything the page may reach. A facility's commands that are absent here
// (clipboard-manager's clear, window's set_always_on_top, ...) are refused.
const std::array<FacilityGrant, 15> kGrants{{
    {"sql", {"load", "execute", "select", "close", "status"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}},
    {"clipboard-manager", {"read_text", "write_text", "read_image", "write_image"}},
    {"global-shortcut", {"register", "unregister", "is_registered"}},
    {"autostart", {"enable", "disable", "is_enabled"}},
    {"positioner", {"move_window", "set_tray_icon_state"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"window",
     {"show",
      "hide",
      "set_focus",
      "set_position",
      "set_size",
      "available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "outer_position",
      "outer_size",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "primary_monitor",
      "scale_factor",
      "theme",
      "title",
      "internal_toggle_maximize"}},
    {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"app", {"version", "name", "identifier", "bundle_type", "register_listener", "remove_listener", "shell_version"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new",
      "create_default",
      "get",
      "items",
      "text",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "popup",
      "is_checked",
      "is_enabled",
      "set_checked",
      "set_enabled",
      "set_text",
      "set_icon",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_windows_menu_for_nsapp"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_show_menu_on_left_click",
      "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"resources", {"close"}},
}};

}  // namespace

// For example, "plugin:sql|load" passes, while "plugin:window|set_always_on_top" is refused even
// though window itself is listed, because that command is absent from window's list.
bool is_permitted(std::string_view command) {
  const std::optional<base::PluginCommand> parsed = base::parse_plugin_command(command);
  if (!parsed) return false;
  // Facility and command are matched as a pair. A name that several facilities grant, such as
  // "is_enabled" under autostart, window and menu, is therefore allowed only on those facilities;
  // any_of stops at the first match.
  return std::ranges::any_of(kGrants, [&](const FacilityGrant& grant) {
    return grant.facility == parsed->facility &&
           std::ranges::find(grant.commands, parsed->command) != grant.commands.end();
  });
}

}  // namespace orvane::app
