// The terminal table: which key each terminal emulator pastes the clipboard
// with. Terminals read Ctrl+V as ^V (a shell then inserts the next key
// literally), so most take Ctrl+Shift+V; some (xterm, URxvt) have no
// clipboard paste key at all and paste the PRIMARY selection with
// Shift+Insert, so the entry must be put on PRIMARY as well. Every window that
// is not a terminal pastes with Ctrl+V.
#pragma once

#include <string_view>

#include "shell/desktop_keys.h"

namespace orvane::keys {

struct PasteKeys {
  shell::Accelerator keys;
  // The keys paste PRIMARY, not CLIPBOARD: the entry goes on PRIMARY first.
  bool from_primary = false;
  friend bool operator==(const PasteKeys&, const PasteKeys&) = default;
};

// True when the WM_CLASS class or instance names a terminal emulator.
// Compared without regard to case.
bool is_terminal_class(std::string_view wm_class, std::string_view wm_instance = {});

// The keys that paste into a window of this WM_CLASS class and instance.
PasteKeys paste_keys_for(std::string_view wm_class, std::string_view wm_instance = {});

}  // namespace orvane::keys
