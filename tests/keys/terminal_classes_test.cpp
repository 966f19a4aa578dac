#include "keys/terminal_classes.h"

#include <gtest/gtest.h>

namespace orvane::keys {
namespace {

TEST(PasteKeys, TerminalsGetCtrlShiftVOthersCtrlV) {
  for (const char* terminal : {"XTerm", "URxvt", "Gnome-terminal", "konsole", "Xfce4-terminal", "Alacritty", "kitty",
                               "Tilix", "Terminator", "st-256color", "org.wezfurlong.wezterm", "foot"}) {
    SCOPED_TRACE(terminal);
    EXPECT_TRUE(is_terminal_class(terminal));
    EXPECT_EQ(paste_keys_for(terminal).modifiers, shell::kModCtrl | shell::kModShift);
    EXPECT_EQ(paste_keys_for(terminal).key, "v");
  }
  for (const char* other : {"Firefox", "Gedit", "", "stterm-editor", "xtermish", "OrvaneTestEntry"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(is_terminal_class(other));
    EXPECT_EQ(paste_keys_for(other).modifiers, shell::kModCtrl);
  }
}

}  // namespace
}  // namespace orvane::keys
