/*
 * Tests the desktop settings that live in the settings database: pausing capture and starting at
 * login. set_capture_paused and set_launch_at_login store the value, apply it to DesktopState,
 * emit an event and refresh the tray on the FakeApp, which records all of this. A failed store
 * leaves state, events and tray untouched. restore_desktop_settings reads the database back into a
 * fresh state, as a new process would, and makes the autostart entry agree with the stored value.
 */
#include "desktop/desktop_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/tray_menu.h"
#include "settings/settings_store.h"
#include "support/fake_shell.h"
#include "temp_dir.h"

namespace orvane::desktop::test {
namespace {

using orvane::test_support::FakeApp;

class DesktopSettingsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Everything lives under the temporary directory; the executable path is only written into the
    // entry and need not exist.
    paths = {.config_dir = dir / "config",
             .autostart_entry = dir / "xdg" / "autostart" / "app.orvane.Orvane.desktop",
             .executable = "/opt/orvane/orvane"};
  }

  std::optional<std::string> stored(std::string_view key) {
    // A new store is opened for every read, so only what reached the database is seen, not
    // anything an earlier store object holds.
    return settings::SettingsStore(paths.config_dir).get(key).value();
  }

  DesktopPaths paths;
  DesktopStateHandle state = std::make_shared<DesktopState>(std::make_shared<clipboard::CaptureFlags>());
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
};

TEST_F(DesktopSettingsTest, AMissingDatabaseReadsAsNothingAndIsNotCreated) {
  EXPECT_EQ(stored("capture_paused"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(paths.config_dir / "orvane.db"));
  // Restoring from a missing database must not create it as a side effect.
  restore_desktop_settings(*state, paths);
  EXPECT_FALSE(state->paused());
  EXPECT_FALSE(std::filesystem::exists(paths.config_dir / "orvane.db"));
}

TEST_F(DesktopSettingsTest, PausingIsStoredAppliedShownAndToldAndSurvivesARestart) {
  ASSERT_TRUE(set_capture_paused(app, state, paths, true));
  EXPECT_TRUE(state->paused());
  EXPECT_EQ(stored("capture_paused"), "true");
  // The seeded history_limit shows that the first write created the whole schema, not just one
  // row.
  EXPECT_EQ(stored("history_limit"), "500") << "the database was created with its schema and seeds";
  ASSERT_EQ(app->emitted.size(), 1u);
  EXPECT_EQ(app->emitted[0].event, "capture-paused-changed");
  EXPECT_EQ(app->emitted[0].payload, (shell::Json{{"paused", true}}));
  ASSERT_EQ(app->tray_updates.size(), 1u);
  const shell::TrayIconAppearance& shown = app->tray_updates[0].second;
  EXPECT_EQ(app->tray_updates[0].first, "orvane-tray");
  EXPECT_EQ(shown.tooltip, "Orvane (paused)");
  // Item 1 is the pause-capture check in the order tray_menu_items builds.
  EXPECT_TRUE(shown.menu.at(1).checked);

  // A brand-new state around new flags stands in for a restart; only the database carries the
  // pause over.
  state = std::make_shared<DesktopState>(std::make_shared<clipboard::CaptureFlags>());  // a new process
  restore_desktop_settings(*state, paths);
  EXPECT_TRUE(state->paused());

  ASSERT_TRUE(set_capture_paused(app, state, paths, false));
  EXPECT_EQ(stored("capture_paused"), "false");
  EXPECT_EQ(app->tray_updates.back().second.tooltip, "Orvane");
  restore_desktop_settings(*state, paths);
  EXPECT_FALSE(state->paused());
}

TEST_F(DesktopSettingsTest, AFailedStoreChangesNothingAndAnswersTheError) {
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "config") << "not a directory"; }
  const Status outcome = set_capture_paused(app, state, paths, true);
  ASSERT_FALSE(outcome);
  EXPECT_FALSE(state->paused());
  EXPECT_TRUE(app->emitted.empty());
  EXPECT_TRUE(app->tray_updates.empty());
}

TEST_F(DesktopSettingsTest, StartAtLoginWritesAndRemovesTheEntryAndRestoreMakesItAgree) {
  ASSERT_TRUE(set_launch_at_login(app, state, paths, true));
  EXPECT_TRUE(std::filesystem::exists(paths.autostart_entry));
  EXPECT_EQ(stored("launch_at_login"), "true");
  EXPECT_EQ(app->emitted.back().event, "launch-at-login-changed");
  // Item 2 is the start-at-login check.
  EXPECT_TRUE(app->tray_updates.back().second.menu.at(2).checked);

  std::filesystem::remove(paths.autostart_entry);  // lost while we were not running
  // Restore rewrites an entry that is missing while the stored setting is on.
  restore_desktop_settings(*state, paths);
  EXPECT_TRUE(std::filesystem::exists(paths.autostart_entry));

  ASSERT_TRUE(set_launch_at_login(app, state, paths, false));
  EXPECT_FALSE(std::filesystem::exists(paths.autostart_entry));
  EXPECT_EQ(stored("launch_at_login"), "false");

  { std::ofstream(paths.autostart_entry) << "[Desktop Entry]\n"; }  // left by someone else
  // With the setting off, restore removes an entry even if it was not written by this code.
  restore_desktop_settings(*state, paths);
  EXPECT_FALSE(std::filesystem::exists(paths.autostart_entry));
}

TEST_F(DesktopSettingsTest, StartAtLoginThatCannotWriteItsEntryStoresNothing) {
  // A file named blocker stands where a folder must be created, so the entry cannot be written.
  paths.autostart_entry = dir / "blocker" / "autostart" / "app.orvane.Orvane.desktop";
  { std::ofstream(dir / "blocker") << "a file where a folder should be"; }
  ASSERT_FALSE(set_launch_at_login(app, state, paths, true));
  EXPECT_FALSE(state->launch_at_login.load());
  // Either no row or "false" passes; only a stored "true" would fail.
  EXPECT_NE(stored("launch_at_login"), "true");
  EXPECT_TRUE(app->emitted.empty());
}

}  // namespace
}  // namespace orvane::desktop::test
