/*
 * Checks shortcut registration and pasting into a remembered window against the KeysApp fake,
 * which records grabs, typing and the order of steps. ShortcutRegistration starts from a setting,
 * reports its state as JSON, and keeps the old grab when a change is refused.
 * remember_paste_target captures the focused foreign window at show time. paste_into_remembered
 * types that window's paste key at most once, after hiding, and only if the id still names the
 * same client and the window takes the focus.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fake_desktop.h"
#include "keys/paste_target.h"
#include "keys/shortcut_registration.h"

namespace orvane::keys {
namespace {

using nlohmann::json;
using test_support::KeysApp;

// Builds the state object the registration is expected to report, writing a missing shortcut or
// error as JSON null.
json state(const char* shortcut, bool registered, const char* error = nullptr) {
  return {{"shortcut", shortcut ? json(shortcut) : json(nullptr)},
          {"registered", registered},
          {"error", error ? json(error) : json(nullptr)}};
}

class ShortcutRegistrationTest : public ::testing::Test {
 protected:
  std::shared_ptr<KeysApp> app = std::make_shared<KeysApp>();
  int presses = 0;
  // The press callback only counts presses, so a test can see that a grabbed key reaches it.
  ShortcutRegistration registration{[this](const shell::AppHandle&, const shell::TrayIconEvent&) { ++presses; }};
};

TEST_F(ShortcutRegistrationTest, SeededValueGrabsSuperVAndAPressToggles) {
  registration.start(app, kPlatformDefaultSetting);
  EXPECT_EQ(app->keys.grabbed, "Super+V");
  EXPECT_EQ(registration.state(), state("Super+V", true));
  app->keys.press(shell::TrayIconEvent{});
  EXPECT_EQ(presses, 1);
}

TEST_F(ShortcutRegistrationTest, ARefusedChangeKeepsThePreviousCombination) {
  registration.start(app, "Ctrl+Alt+K");
  app->keys.held_by_others.insert("Ctrl+Alt+J");
  // The fake refuses any combination listed in held_by_others, as it would if another application
  // held that grab.
  const auto refused = registration.change("Ctrl+Alt+J");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Ctrl+Alt+J is in use by another application");
  EXPECT_EQ(app->keys.grabbed, "Ctrl+Alt+K");
  EXPECT_EQ(registration.state(), state("Ctrl+Alt+K", true));

  EXPECT_FALSE(registration.change("Shift+Q").has_value());  // would steal typing
  EXPECT_EQ(registration.change("Super+Space").value(), state("Super+Space", true));
  // Turning off releases the grab, which the fake shows as an empty string.
  EXPECT_EQ(registration.turn_off(), state(nullptr, false));
  EXPECT_EQ(app->keys.grabbed, "");
}

TEST_F(ShortcutRegistrationTest, AtStartACombinationThatCannotBeGrabbedIsReportedToTheSettingsRow) {
  app->keys.held_by_others.insert("Super+V");
  registration.start(app, kPlatformDefaultSetting);
  EXPECT_EQ(registration.state(), state("Super+V", false, "Super+V is in use by another application"));
  // A later successful change clears the report.
  EXPECT_EQ(registration.change("Ctrl+Alt+V").value(), state("Ctrl+Alt+V", true));

  ShortcutRegistration unreadable{[](const shell::AppHandle&, const shell::TrayIconEvent&) {}};
  // An unparseable setting still starts, reporting not registered together with an error text.
  unreadable.start(app, "Hyper+V");
  EXPECT_EQ(unreadable.state()["registered"], false);
  EXPECT_TRUE(unreadable.state()["error"].is_string());

  ShortcutRegistration off{[](const shell::AppHandle&, const shell::TrayIconEvent&) {}};
  off.start(app, "");
  EXPECT_EQ(off.state(), state(nullptr, false));
}

TEST(PasteTarget, PastesOnceIntoTheWindowRememberedAtShowWithItsPasteKey) {
  KeysApp app;
  // Sakura gets Ctrl+Shift+V and Gedit gets Ctrl+V, so the typed line shows which window was used:
  // the one focused when remembered, not the one focused at paste time.
  app.keys.focused = shell::ForeignWindow{.id = 7, .wm_class = "Sakura"};
  remember_paste_target(app);
  app.keys.focused = shell::ForeignWindow{.id = 8, .wm_class = "Gedit"};  // focus moved since the show
  ASSERT_TRUE(paste_into_remembered(app).has_value());
  ASSERT_TRUE(paste_into_remembered(app).has_value());  // used once: nothing more typed
  EXPECT_EQ(app.keys.typed, std::vector<std::string>{"7 Ctrl+Shift+V"});

  remember_paste_target(app);
  ASSERT_TRUE(paste_into_remembered(app).has_value());
  EXPECT_EQ(app.keys.typed.back(), "8 Ctrl+V");

  // Window 8 is marked gone: the paste types nothing yet still succeeds.
  app.keys.gone.insert(8);
  remember_paste_target(app);
  EXPECT_TRUE(paste_into_remembered(app).has_value());  // gone: nothing, and no failure
  EXPECT_EQ(app.keys.typed.size(), 2u);

  app.keys.focused.reset();  // our own window or none had the focus
  remember_paste_target(app);
  EXPECT_TRUE(paste_into_remembered(app).has_value());
  EXPECT_EQ(app.keys.typed.size(), 2u);
}

// What one paste does, whatever happened to the remembered window meanwhile.
struct PasteCase {
  std::string name;
  shell::ForeignWindow remembered;
  std::optional<shell::ForeignWindow> now;  // the id names this window at paste time; nothing: gone
  int focus_after_looks = 0;                // -1: the window never takes the focus
  // Whether the fake accepts setting the PRIMARY selection.
  bool primary_works = true;
  // Lines the fake records as typed: the window id in decimal with the keys, or primary when the
  // selection was set.
  std::vector<std::string> typed;
  bool succeeds = true;
  // Text the debug log must contain after the paste.
  std::string logged;
};
// Makes gtest print the case by its name instead of dumping its bytes.
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class PasteIntoRemembered : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteIntoRemembered, PastesOnlyIntoTheSameClientsWindowOnceItHasTheFocus) {
  const auto& c = GetParam();
  const std::string log_path = ::testing::TempDir() + "/paste_case.log";
  // The log is removed first so text left by an earlier case cannot satisfy the check below.
  std::remove(log_path.c_str());
  // Points the debug log at the file that the check after the paste reads.
  setenv("ORVANE_DEBUG_LOG", log_path.c_str(), 1);
  KeysApp app;
  app.keys.focused = c.remembered;
  remember_paste_target(app);
  // A gone window is marked as such, and a changed window is set as the id's replacement, so the
  // paste sees another client behind the same id.
  if (!c.now) app.keys.gone.insert(c.remembered.id);
  if (c.now && !(*c.now == c.remembered)) app.keys.replaced_by[c.remembered.id] = *c.now;
  app.keys.focus_asks_needed = c.focus_after_looks;
  app.keys.primary_works = c.primary_works;

  bool hidden = false;
  // The hide callback records itself in the fake's order, so the test can check that the hold
  // comes before the hide.
  const auto pasted = paste_into_remembered(app, [&] {
    hidden = true;
    app.keys.order.push_back("hide");
  });
  EXPECT_TRUE(hidden);
  EXPECT_EQ(pasted.has_value(), c.succeeds) << (pasted ? "" : pasted.error());
  // Typing is held from before the hide until the target has the content.
  ASSERT_GE(app.keys.order.size(), 3u);
  EXPECT_EQ(app.keys.order.front(), "hold");
  EXPECT_EQ(app.keys.order[1], "hide");
  EXPECT_EQ(app.keys.order.back(), "release");
  // The full sequence is only fixed for a paste that typed something; failures and skipped pastes
  // check just its first two steps and its last.
  if (!c.typed.empty() && c.succeeds) {
    EXPECT_EQ(app.keys.order, (std::vector<std::string>{"hold", "hide", "type", "wait for the paste", "release"}));
  }
  EXPECT_EQ(app.keys.typed, c.typed);
  std::ifstream log(log_path);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, ::testing::HasSubstr(c.logged));
  unsetenv("ORVANE_DEBUG_LOG");
}

// 0x400007 is 4194311 and 0x600002 is 6291458 in decimal, the form in which the fake records typed
// lines.
const shell::ForeignWindow kEditor{.id = 0x400007, .wm_class = "Gedit", .wm_instance = "gedit", .pid = 4100};
const shell::ForeignWindow kXterm{.id = 0x600002, .wm_class = "XTerm", .wm_instance = "xterm", .pid = 4200};

// Keeps the window id but changes the class and process id, modelling an id given to a different
// client.
shell::ForeignWindow with(shell::ForeignWindow window, std::string klass, uint64_t pid) {
  window.wm_class = std::move(klass);
  window.pid = pid;
  return window;
}

// The final lambda names each instantiated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteIntoRemembered,
    ::testing::Values(
        PasteCase{"SameWindow", kEditor, kEditor, 0, true, {"4194311 Ctrl+V"}, true, "paste: window 0x400007"},
        // The paste key waits for the focus, however many looks it takes.
        PasteCase{"FocusArrivesLate", kEditor, kEditor, 25, true, {"4194311 Ctrl+V"}, true, "keys=Ctrl+V"},
        PasteCase{"FocusNeverArrives",
                  kEditor,
                  kEditor,
                  -1,
                  true,
                  {},
                  false,
                  "did not take the focus within 1000 ms; nothing pasted"},
        PasteCase{"Gone", kEditor, std::nullopt, 0, true, {}, true, "has gone; nothing pasted"},
        // The application quit and the X server gave its id to the next client.
        PasteCase{"IdReusedByAnotherProcess",
                  kEditor,
                  with(kEditor, "Gedit", 5000),
                  0,
                  true,
                  {},
                  true,
                  "now belongs to another client"},
        PasteCase{"IdReusedByAnotherClass",
                  kEditor,
                  with(kEditor, "Firefox", 4100),
                  0,
                  true,
                  {},
                  true,
                  "now belongs to another client"},
        // xterm has no clipboard paste key: the entry goes on PRIMARY first.
        PasteCase{"XtermPastesPrimary",
                  kXterm,
                  kXterm,
                  0,
                  true,
                  {"primary", "6291458 Shift+Insert"},
                  true,
                  "keys=Shift+Insert terminal=true"},
        PasteCase{"PrimaryRefused", kXterm, kXterm, 0, false, {}, false, "could not be set: no primary here"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::keys
