/*
 * Checks parse_accelerator, accelerator_label and shortcut_from_setting. Text in various spellings
 * must parse to a modifier mask and an X keysym name. The label is a canonical spelling that must
 * parse back to the same value. Empty or unknown combinations, and ones that would catch plain
 * typing, must be refused with a reason. The setting form adds the platform default value and
 * blank text meaning no shortcut.
 */
#include "keys/accelerator.h"

#include <gtest/gtest.h>

namespace orvane::keys {
namespace {

using shell::kModAlt;
using shell::kModCtrl;
using shell::kModShift;
using shell::kModSuper;

// One accepted text, with the modifier mask, keysym name and label expected from it.
struct Good {
  const char* text;
  uint32_t modifiers;
  const char* keysym;
  const char* label;
};

TEST(ParseAccelerator, ReadsWhatUsersAndTheRecorderWrite) {
  // Covers lower-case and aliased modifier names, spaces around parts, and key names whose keysym
  // is spelled differently (PageDown to Next, Enter to Return, punctuation to its name). The
  // label's order is fixed as Ctrl, Alt, Shift, Super whatever order was typed.
  const Good cases[] = {
      {"Super+V", kModSuper, "v", "Super+V"},
      {"ctrl+alt+h", kModCtrl | kModAlt, "h", "Ctrl+Alt+H"},
      {"Control+Shift+1", kModCtrl | kModShift, "1", "Ctrl+Shift+1"},
      {"CmdOrCtrl+Shift+V", kModCtrl | kModShift, "v", "Ctrl+Shift+V"},  // chosen explicitly via parse
      {"Meta+Space", kModSuper, "space", "Super+Space"},
      {" Alt + PageDown ", kModAlt, "Next", "Alt+PageDown"},
      {"Ctrl+Enter", kModCtrl, "Return", "Ctrl+Enter"},
      {"Super+`", kModSuper, "grave", "Super+`"},
      {"Ctrl+,", kModCtrl, "comma", "Ctrl+,"},
      {"F12", 0, "F12", "F12"},
      {"Shift+f5", kModShift, "F5", "Shift+F5"},
      {"Super+Shift+Alt+Ctrl+x", kModSuper | kModShift | kModAlt | kModCtrl, "x", "Ctrl+Alt+Shift+Super+X"},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->modifiers, c.modifiers);
    EXPECT_EQ(parsed->key, c.keysym);
    EXPECT_EQ(accelerator_label(*parsed), c.label);
    // The label reads back as the same combination, so the page can store it.
    EXPECT_EQ(parse_accelerator(accelerator_label(*parsed)), parsed);
  }
}

TEST(ParseAccelerator, RefusesWhatCannotBeGrabbedSafely) {
  const char* const cases[] = {
      "",             // nothing
      "V",            // a bare letter would steal typing
      "Shift+V",      // so would a capital letter
      "Ctrl+",        // no key
      "Ctrl+Shift",   // modifiers only
      "Hyper+V",      // unknown modifier
      "Ctrl+Banana",  // unknown key
      "Ctrl+F25",     // beyond the function keys
      "Ctrl+é",       // not a key name we know
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const auto parsed = parse_accelerator(text);
    ASSERT_FALSE(parsed.has_value());
    // Every refusal must carry a message, not merely fail.
    EXPECT_FALSE(parsed.error().empty());
  }
}

TEST(ParseAccelerator, SaysWhyItRefusesACombination) {
  struct Refusal {
    const char* text;
    const char* says;
  };
  const Refusal cases[] = {
      {"Shift+V", "Shift+V can't be a shortcut: it needs Ctrl, Alt or Super, or else a function key"},
      {"V", "V can't be a shortcut"},
      {"Ctrl+Banana", "Unknown key \"Banana\""},
      {"Hyper+V", "Unknown modifier \"Hyper\""},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_accelerator(c.text);
    ASSERT_FALSE(parsed.has_value());
    // Only a substring is checked, so a message may carry more text around the quoted part.
    EXPECT_NE(parsed.error().find(c.says), std::string::npos) << parsed.error();
  }
}

TEST(ShortcutFromSetting, SeededValueMeansSuperVNeverCtrlShiftV) {
  // The result is an optional inside a Result: the outer part says whether the text was
  // understood, the inner part whether a shortcut is wanted. The seeded default must resolve to
  // Super+V.
  const auto seeded = shortcut_from_setting(kPlatformDefaultSetting);
  ASSERT_TRUE(seeded.has_value());
  ASSERT_TRUE(seeded->has_value());
  EXPECT_EQ(accelerator_label(**seeded), "Super+V");

  // Blank text is understood and means no shortcut, unlike unreadable text, which is an error.
  const auto off = shortcut_from_setting("  ");
  ASSERT_TRUE(off.has_value());
  EXPECT_FALSE(off->has_value());

  const auto chosen = shortcut_from_setting("Ctrl+Alt+V");
  ASSERT_TRUE(chosen.has_value() && chosen->has_value());
  EXPECT_EQ(accelerator_label(**chosen), "Ctrl+Alt+V");

  EXPECT_FALSE(shortcut_from_setting("nonsense+").has_value());
}

}  // namespace
}  // namespace orvane::keys
