#include "keys/terminal_classes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace orvane::keys {
namespace {

enum class TerminalPaste {
  CtrlShiftV,   // the clipboard paste key of nearly every terminal
  ShiftInsert,  // pastes PRIMARY; the terminal has no clipboard paste key
};

struct Terminal {
  std::string_view name;  // WM_CLASS class or instance, lower-cased
  TerminalPaste paste;
};

// The terminals Debian ships, by the class (or instance) their windows carry,
// lower-cased. Several report reverse-DNS classes on newer releases; both
// forms are here.
constexpr auto kTerminals = std::to_array<Terminal>({
    // xterm's translations paste PRIMARY (or CUT_BUFFER0) on Shift+Insert and
    // have no binding for the clipboard; uxterm is xterm with another class.
    {"xterm", TerminalPaste::ShiftInsert},
    {"uxterm", TerminalPaste::ShiftInsert},
    // rxvt-unicode and its ancestors: Shift+Insert pastes PRIMARY.
    {"urxvt", TerminalPaste::ShiftInsert},
    {"urxvt-unicode", TerminalPaste::ShiftInsert},
    {"rxvt", TerminalPaste::ShiftInsert},
    {"rxvt-unicode", TerminalPaste::ShiftInsert},
    {"aterm", TerminalPaste::ShiftInsert},
    {"eterm", TerminalPaste::ShiftInsert},
    {"mlterm", TerminalPaste::ShiftInsert},
    {"kterm", TerminalPaste::ShiftInsert},
    // VTE, Qt, and the GPU terminals: Ctrl+Shift+V pastes the clipboard.
    {"gnome-terminal", TerminalPaste::CtrlShiftV},
    {"gnome-terminal-server", TerminalPaste::CtrlShiftV},
    {"org.gnome.terminal", TerminalPaste::CtrlShiftV},
    {"kgx", TerminalPaste::CtrlShiftV},
    {"org.gnome.console", TerminalPaste::CtrlShiftV},
    {"konsole", TerminalPaste::CtrlShiftV},
    {"org.kde.konsole", TerminalPaste::CtrlShiftV},
    {"yakuake", TerminalPaste::CtrlShiftV},
    {"org.kde.yakuake", TerminalPaste::CtrlShiftV},
    {"xfce4-terminal", TerminalPaste::CtrlShiftV},
    {"lxterminal", TerminalPaste::CtrlShiftV},
    {"mate-terminal", TerminalPaste::CtrlShiftV},
    {"qterminal", TerminalPaste::CtrlShiftV},
    {"sakura", TerminalPaste::CtrlShiftV},
    {"tilda", TerminalPaste::CtrlShiftV},
    {"guake", TerminalPaste::CtrlShiftV},
    {"terminator", TerminalPaste::CtrlShiftV},
    {"tilix", TerminalPaste::CtrlShiftV},
    {"com.gexperts.tilix", TerminalPaste::CtrlShiftV},
    {"terminology", TerminalPaste::CtrlShiftV},
    {"roxterm", TerminalPaste::CtrlShiftV},
    {"deepin-terminal", TerminalPaste::CtrlShiftV},
    {"cool-retro-term", TerminalPaste::CtrlShiftV},
    {"pterm", TerminalPaste::CtrlShiftV},
    {"alacritty", TerminalPaste::CtrlShiftV},
    {"kitty", TerminalPaste::CtrlShiftV},
    {"foot", TerminalPaste::CtrlShiftV},
    {"footclient", TerminalPaste::CtrlShiftV},
    {"wezterm", TerminalPaste::CtrlShiftV},
    {"org.wezfurlong.wezterm", TerminalPaste::CtrlShiftV},
    // st (Debian's stterm) names its windows after its TERM.
    {"st", TerminalPaste::CtrlShiftV},
    {"st-256color", TerminalPaste::CtrlShiftV},
    {"stterm", TerminalPaste::CtrlShiftV},
    {"stterm-256color", TerminalPaste::CtrlShiftV},
});

std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<TerminalPaste> terminal_paste(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string key = lowered(name);
  const auto* found = std::ranges::find(kTerminals, key, &Terminal::name);
  if (found == kTerminals.end()) return std::nullopt;
  return found->paste;
}

// The class decides; the instance (what `-name` or `-class` may have left
// alone) is asked when the class is not a terminal's.
std::optional<TerminalPaste> lookup(std::string_view wm_class, std::string_view wm_instance) {
  if (auto by_class = terminal_paste(wm_class)) return by_class;
  return terminal_paste(wm_instance);
}

}  // namespace

bool is_terminal_class(std::string_view wm_class, std::string_view wm_instance) {
  return lookup(wm_class, wm_instance).has_value();
}

PasteKeys paste_keys_for(std::string_view wm_class, std::string_view wm_instance) {
  const auto terminal = lookup(wm_class, wm_instance);
  if (!terminal) return {.keys = {.modifiers = shell::kModCtrl, .key = "v"}};
  switch (*terminal) {
    case TerminalPaste::ShiftInsert:
      return {.keys = {.modifiers = shell::kModShift, .key = "Insert"}, .from_primary = true};
    case TerminalPaste::CtrlShiftV: break;
  }
  return {.keys = {.modifiers = shell::kModCtrl | shell::kModShift, .key = "v"}};
}

}  // namespace orvane::keys
