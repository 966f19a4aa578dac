#include <gtest/gtest.h>

#include "fake_desktop.h"
#include "keys/paste_target.h"
#include "keys/shortcut_registration.h"

namespace orvane::keys {
namespace {

using nlohmann::json;
using test_support::KeysApp;

json state(const char* shortcut, bool registered, const char* error = nullptr) {
  return {{"shortcut", shortcut ? json(shortcut) : json(nullptr)},
          {"registered", registered},
          {"error", error ? json(error) : json(nullptr)}};
}

class ShortcutRegistrationTest : public ::testing::Test {
 protected:
  std::shared_ptr<KeysApp> app = std::make_shared<KeysApp>();
  int presses = 0;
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
  const auto refused = registration.change("Ctrl+Alt+J");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Ctrl+Alt+J is in use by another application");
  EXPECT_EQ(app->keys.grabbed, "Ctrl+Alt+K");
  EXPECT_EQ(registration.state(), state("Ctrl+Alt+K", true));

  EXPECT_FALSE(registration.change("Shift+Q").has_value());  // would steal typing
  EXPECT_EQ(registration.change("Super+Space").value(), state("Super+Space", true));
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
  unreadable.start(app, "Hyper+V");
  EXPECT_EQ(unreadable.state()["registered"], false);
  EXPECT_TRUE(unreadable.state()["error"].is_string());

  ShortcutRegistration off{[](const shell::AppHandle&, const shell::TrayIconEvent&) {}};
  off.start(app, "");
  EXPECT_EQ(off.state(), state(nullptr, false));
}

TEST(PasteTarget, PastesOnceIntoTheWindowRememberedAtShowWithItsPasteKey) {
  KeysApp app;
  app.keys.focused = shell::ForeignWindow{.id = 7, .wm_class = "XTerm"};
  remember_paste_target(app);
  app.keys.focused = shell::ForeignWindow{.id = 8, .wm_class = "Gedit"};  // focus moved since the show
  ASSERT_TRUE(paste_into_remembered(app).has_value());
  ASSERT_TRUE(paste_into_remembered(app).has_value());  // used once: nothing more typed
  EXPECT_EQ(app.keys.typed, std::vector<std::string>{"7 Ctrl+Shift+V"});

  remember_paste_target(app);
  ASSERT_TRUE(paste_into_remembered(app).has_value());
  EXPECT_EQ(app.keys.typed.back(), "8 Ctrl+V");

  app.keys.gone.insert(8);
  remember_paste_target(app);
  EXPECT_TRUE(paste_into_remembered(app).has_value());  // gone: nothing, and no failure
  EXPECT_EQ(app.keys.typed.size(), 2u);

  app.keys.focused.reset();  // our own window or none had the focus
  remember_paste_target(app);
  EXPECT_TRUE(paste_into_remembered(app).has_value());
  EXPECT_EQ(app.keys.typed.size(), 2u);
}

}  // namespace
}  // namespace orvane::keys
