/*
 * Checks the lookup that maps a window's class and instance to the keys that paste the clipboard
 * there. The first test walks terminal windows by class and instance and compares the whole
 * PasteKeys result. The second passes the class alone. It expects Ctrl+Shift+V for terminal names,
 * and plain Ctrl without from_primary for any other name.
 */
#include "keys/terminal_classes.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace orvane::keys {
namespace {

// The classes (or instances) the windows of the terminals Debian ships carry,
// with the key each pastes the clipboard with.
TEST(PasteKeys, EveryDebianTerminalGetsItsClipboardPasteKey) {
  const PasteKeys ctrl_shift_v{.keys = {.modifiers = shell::kModCtrl | shell::kModShift, .key = "v"}};
  // Only the xterm family gets this value; it is the only one that sets from_primary, while
  // ctrl_shift_v leaves it at its default.
  const PasteKeys shift_insert_primary{.keys = {.modifiers = shell::kModShift, .key = "Insert"}, .from_primary = true};
  struct Row {
    const char* wm_class;
    const char* wm_instance;
    PasteKeys expected;
  };
  // The last row has a class the table does not know and an xterm instance, and it still expects
  // the xterm keys, so the instance alone is enough to match.
  for (const Row& row : std::initializer_list<Row>{
           {"XTerm", "xterm", shift_insert_primary},
           {"UXTerm", "uxterm", shift_insert_primary},
           {"URxvt", "urxvt", shift_insert_primary},
           {"Sakura", "sakura", ctrl_shift_v},
           {"Tilda", "tilda", ctrl_shift_v},
           {"Guake", "guake", ctrl_shift_v},
           {"Terminator", "terminator", ctrl_shift_v},
           {"Tilix", "tilix", ctrl_shift_v},
           {"Gnome-terminal", "gnome-terminal-server", ctrl_shift_v},
           {"Xfce4-terminal", "xfce4-terminal", ctrl_shift_v},
           {"Lxterminal", "lxterminal", ctrl_shift_v},
           {"Mate-terminal", "mate-terminal", ctrl_shift_v},
           {"qterminal", "qterminal", ctrl_shift_v},
           {"konsole", "konsole", ctrl_shift_v},
           {"terminology", "terminology", ctrl_shift_v},
           {"Alacritty", "Alacritty", ctrl_shift_v},
           {"kitty", "kitty", ctrl_shift_v},
           {"foot", "foot", ctrl_shift_v},
           {"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", ctrl_shift_v},
           {"st-256color", "st-256color", ctrl_shift_v},
           // A class renamed with -class: the instance still says xterm.
           {"MyShell", "xterm", shift_insert_primary},
       }) {
    // Names the row's class, so a failure points at the terminal that broke.
    SCOPED_TRACE(row.wm_class);
    EXPECT_TRUE(is_terminal_class(row.wm_class, row.wm_instance));
    // Equality covers from_primary as well as the combination, so a terminal given the right keys
    // but the wrong selection flag fails here.
    EXPECT_EQ(paste_keys_for(row.wm_class, row.wm_instance), row.expected);
  }
}

TEST(PasteKeys, TerminalsGetCtrlShiftVOthersCtrlV) {
  for (const char* terminal : {"Gnome-terminal", "konsole", "Xfce4-terminal", "Alacritty", "kitty", "Tilix",
                               "Terminator", "st-256color", "org.wezfurlong.wezterm", "foot"}) {
    SCOPED_TRACE(terminal);
    EXPECT_TRUE(is_terminal_class(terminal));
    EXPECT_EQ(paste_keys_for(terminal).keys.modifiers, shell::kModCtrl | shell::kModShift);
    EXPECT_EQ(paste_keys_for(terminal).keys.key, "v");
  }
  // The empty string and names that merely begin like st or contain xterm must not match, so a
  // lookup by prefix or substring would fail here.
  for (const char* other : {"Firefox", "Gedit", "", "stterm-editor", "xtermish", "OrvaneTestEntry"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(is_terminal_class(other));
    // Only the modifiers and from_primary are checked for other windows; the key itself is not.
    EXPECT_EQ(paste_keys_for(other).keys.modifiers, shell::kModCtrl);
    EXPECT_FALSE(paste_keys_for(other).from_primary);
  }
}

}  // namespace
}  // namespace orvane::keys
