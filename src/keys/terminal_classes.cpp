#include "keys/terminal_classes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace orvane::keys {
namespace {

// WM_CLASS classes of terminal emulators, lower-cased. gnome-terminal and
// tilix report reverse-DNS classes on newer releases; both forms are here.
constexpr std::array<std::string_view, 26> kTerminalClasses{
    "xterm",
    "uxterm",
    "urxvt",
    "rxvt",
    "gnome-terminal",
    "gnome-terminal-server",
    "org.gnome.terminal",
    "org.gnome.console",
    "konsole",
    "org.kde.konsole",
    "xfce4-terminal",
    "alacritty",
    "kitty",
    "tilix",
    "com.gexperts.tilix",
    "terminator",
    "st",
    "st-256color",
    "wezterm",
    "org.wezfurlong.wezterm",
    "foot",
    "footclient",
    "lxterminal",
    "mate-terminal",
    "terminology",
    "qterminal",
};

}  // namespace

bool is_terminal_class(std::string_view wm_class) {
  std::string lowered(wm_class);
  std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::ranges::find(kTerminalClasses, lowered) != kTerminalClasses.end();
}

shell::Accelerator paste_keys_for(std::string_view wm_class) {
  if (is_terminal_class(wm_class)) return {.modifiers = shell::kModCtrl | shell::kModShift, .key = "v"};
  return {.modifiers = shell::kModCtrl, .key = "v"};
}

}  // namespace orvane::keys
