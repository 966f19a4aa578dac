/*
 * Tests the tray. tray_menu_items builds a fixed five-item menu with two checks, and paused_icon
 * makes a faded grey copy of the icon with a pause sign on it. handle_tray_menu_choice acts on a
 * chosen item through a FakeApp, and refresh_tray hands the tray its menu and a callback that
 * leads back to that handler. Each choice test starts from a reset panel and a fresh temporary
 * directory.
 */
#include "desktop/tray_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "panel/panel.h"
#include "panel/test_support.h"
#include "support/fake_shell.h"
#include "temp_dir.h"

namespace orvane::desktop::test {
namespace {

using orvane::test_support::FakeApp;
using Kind = shell::TrayMenuItem::Kind;

TEST(TrayMenuItems, HoldOpenPauseStartAtLoginSeparatorQuitWithTheirChecks) {
  // The first argument sets the pause check and the second the start-at-login check.
  const auto items = tray_menu_items(true, false);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0], (shell::TrayMenuItem{.id = "open", .label = "Open Orvane"}));
  EXPECT_EQ(items[1], (shell::TrayMenuItem{
                          .id = "pause-capture", .label = "Pause capture", .kind = Kind::Check, .checked = true}));
  EXPECT_EQ(items[2], (shell::TrayMenuItem{
                          .id = "start-at-login", .label = "Start at login", .kind = Kind::Check, .checked = false}));
  EXPECT_EQ(items[3].kind, Kind::Separator);
  EXPECT_EQ(items[4], (shell::TrayMenuItem{.id = "quit", .label = "Quit"}));
  EXPECT_FALSE(tray_menu_items(false, true)[1].checked);
  EXPECT_TRUE(tray_menu_items(false, true)[2].checked);
}

TEST(PausedIcon, IsAFadedGreyGhostWithTheSameSize) {
  shell::RgbaImage icon{.width = 2, .height = 1, .pixels = {255, 0, 0, 255, 10, 200, 30, 100}};
  const shell::RgbaImage grey = paused_icon(icon);
  EXPECT_EQ(grey.width, 2u);
  EXPECT_EQ(grey.height, 1u);
  // Too small for the pause sign: only faded.
  EXPECT_EQ(grey.pixels, (std::vector<uint8_t>{76, 76, 76, 102, 123, 123, 123, 40}));
}

// At every size a tray asks for, the paused icon must be told from the usual
// one at a glance: an opaque pause sign covers a good part of it, and what is
// left is faded.
TEST(PausedIcon, CarriesAPauseSignAtEverySize) {
  for (uint32_t side : {16u, 22u, 32u, 48u, 64u}) {
    SCOPED_TRACE(side);
    shell::RgbaImage icon{.width = side, .height = side, .pixels = {}};
    // A solid opaque blue, so none of its pixels can pass as amber or as the dark bars.
    for (uint32_t i = 0; i < side * side; ++i) icon.pixels.insert(icon.pixels.end(), {40, 90, 200, 255});
    const shell::RgbaImage paused = paused_icon(icon);
    ASSERT_EQ(paused.pixels.size(), icon.pixels.size());
    size_t amber = 0, dark = 0;
    for (size_t i = 0; i < paused.pixels.size(); i += 4) {
      const auto* p = &paused.pixels[i];
      // The amber colour exactly, at full alpha.
      if (p[0] == 0xF2 && p[1] == 0xA9 && p[2] == 0x00 && p[3] == 0xFF) ++amber;
      if (p[0] == 0x20 && p[3] == 0xFF) ++dark;
    }
    const size_t total = static_cast<size_t>(side) * side;
    // For example at 16 by 16, 256 pixels in all, more than 42 must be amber.
    EXPECT_GT(amber * 6, total) << "the amber sign covers more than a sixth";
    EXPECT_GT(dark, 0u) << "the pause bars and rim are drawn";
    // The top left corner is the faded ghost.
    EXPECT_LT(paused.pixels[3], 128);
    EXPECT_EQ(paused.pixels[0], paused.pixels[1]);
  }
}

class TrayMenuChoiceTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The panel is shared across tests, so it is reset before each one.
    panel::test_support::PanelProbe::reset();
    paths = {.config_dir = dir / "config", .autostart_entry = dir / "autostart.desktop", .executable = "/bin/true"};
  }
  shell::TrayMenuChoice choice(std::string item) {
    shell::TrayMenuChoice made{.item = std::move(item)};
    // The click point 100,10 lies inside the 34-pixel square that starts at x 83.
    made.click.position = {100, 10};
    made.click.rect = {shell::PhysicalPosition{83, 0}, shell::PhysicalSize{34, 34}};
    return made;
  }

  DesktopPaths paths;
  DesktopStateHandle state = std::make_shared<DesktopState>(std::make_shared<clipboard::CaptureFlags>());
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
};

TEST_F(TrayMenuChoiceTest, QuitEndsWithStatusZero) {
  handle_tray_menu_choice(app, state, paths, choice("quit"));
  // Quit asks the app to exit exactly once, with status 0.
  EXPECT_EQ(app->exit_statuses, std::vector<int>{0});
}

TEST_F(TrayMenuChoiceTest, OpenShowsAHiddenPanelAndOnlyFocusesAShownOne) {
  auto called = [&](const char* call) {
    return std::find(app->window->calls.begin(), app->window->calls.end(), call) != app->window->calls.end();
  };
  handle_tray_menu_choice(app, state, paths, choice("open"));
  EXPECT_TRUE(called("show"));
  EXPECT_TRUE(panel::the_panel().visible());
  // Opening twice more must never toggle the panel shut: it only focuses it again.
  for (int again = 0; again < 2; ++again) {
    app->window->calls.clear();
    handle_tray_menu_choice(app, state, paths, choice("open"));
    EXPECT_FALSE(called("hide"));
    EXPECT_TRUE(called("set_focus"));
    EXPECT_TRUE(panel::the_panel().visible());
  }
}

TEST_F(TrayMenuChoiceTest, PauseCaptureFlipsThePauseEachTime) {
  handle_tray_menu_choice(app, state, paths, choice("pause-capture"));
  EXPECT_TRUE(state->paused());
  handle_tray_menu_choice(app, state, paths, choice("pause-capture"));
  EXPECT_FALSE(state->paused());
  // Pausing never ends the app.
  EXPECT_TRUE(app->exit_statuses.empty());
}

TEST_F(TrayMenuChoiceTest, TheTrayIsGivenTheMenuAndAChoiceReachesTheHandler) {
  refresh_tray(app, state, paths);
  ASSERT_EQ(app->tray_updates.size(), 1u);
  const auto& appearance = app->tray_updates[0].second;
  EXPECT_EQ(appearance.tooltip, "Orvane");
  EXPECT_EQ(appearance.menu.size(), 5u);
  ASSERT_TRUE(appearance.on_menu_choice);
  // The callback given to the tray leads to the same handler, so quit exits through it.
  appearance.on_menu_choice(choice("quit"));
  EXPECT_EQ(app->exit_statuses, std::vector<int>{0});
}

}  // namespace
}  // namespace orvane::desktop::test
