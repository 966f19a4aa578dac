/*
 * Exercises the panel's toggle and hide entry points against a fake app and window. It checks the
 * debug-log lines they write, the window calls the fake records, the events emitted, and the
 * visible, shown-at and pointer-inside flags. A tray toggle from hidden scores monitors, places
 * the window, then shows and focuses it, while the toggle command shows without placing. Every
 * hide path clears all three flags and emits native-mouse-left once an app handle is set. The
 * fixture's clock_ms is what the panel reads as now for show times and grace checks.
 */
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "panel/panel.h"
#include "panel/panel_clock.h"
#include "panel_fixture.h"

namespace orvane::panel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Physically 3024x1964 at scale 2, so 1512 logical pixels wide. The expected x of 144 is 1512 −
// 1368, the window pushed against the right edge, and its height of 945 is half the 1890-tall work
// area.
shell::Monitor laptop() {
  shell::Monitor m;
  m.size = {3024, 1964};
  m.scale_factor = 2;
  m.work_area.position = {0, 74};
  m.work_area.size = {3024, 1890};
  return m;
}

// Only the icon's physical rectangle is set; at scale 2 it reads as 34x24 logical at x 1400.
shell::TrayIconEvent tray_click() {
  shell::TrayIconEvent event;
  event.id = "orvane-tray";
  event.rect = {shell::PhysicalPosition{2800, 0}, shell::PhysicalSize{68, 48}};
  return event;
}

using PanelToggle = PanelFixture;

TEST_F(PanelToggle, ToggleFromHiddenPlacesShowsAndFocuses) {
  window().monitors = std::vector<shell::Monitor>{laptop()};
  toggle_window(app, tray_click());

  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "toggle_window: WINDOW_VISIBLE=false");
  EXPECT_THAT(lines[1], StartsWith("monitor_score "));
  EXPECT_THAT(lines[2], StartsWith("position_window click="));
  EXPECT_EQ(lines[3], "show_panel_window: window.show + set_focus");
  // Placement comes first, position before size, and both precede show and focus.
  EXPECT_THAT(window().calls, ElementsAre("set_position(144,74)", "set_size(1368x945)", "show", "set_focus"));
  EXPECT_TRUE(panel().visible());
  EXPECT_EQ(panel().shown_at_ms(), clock_ms);
  // Showing emits nothing; only hiding tells the page the pointer left.
  EXPECT_TRUE(app->emitted.empty());
}

// Tray clicks and the shortcut toggle on the main thread, the commands on
// workers: the look at the panel and what follows from it are handed to the
// main thread whole, so two toggles never act on the same look.
TEST_F(PanelToggle, TheDecisionAndItsActionsAreHandedToTheMainThreadWhole) {
  window().monitors = std::vector<shell::Monitor>{laptop()};
  int handed = 0;
  size_t lines_when_done = 0;
  // The fake runs the work inline. It first checks that the worker logged nothing before handing
  // over, then notes the log size afterwards, so a decision made on the worker or a step after the
  // hand-over would show up.
  app->main_thread = [&](const std::function<void()>& work) {
    ++handed;
    EXPECT_TRUE(log_lines().empty()) << "decided before reaching the main thread";
    work();
    lines_when_done = log_lines().size();
  };
  std::thread([&] { toggle_main_window(app); }).join();
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(lines_when_done, log_lines().size()) << "acted after leaving the main thread";
  EXPECT_THAT(log_lines(),
              ElementsAre("toggle_window: WINDOW_VISIBLE=false", "show_panel_window: window.show + set_focus"));
  EXPECT_TRUE(panel().visible());
}

TEST_F(PanelToggle, ToggleFromVisibleHidesAndAnnouncesPointerLeft) {
  ASSERT_TRUE(panel().set_app_handle(app));
  // Shown five seconds ago, past the show grace, with the pointer inside so the hide has that flag
  // to clear.
  set_flags(true, clock_ms - 5000, true);

  toggle_window(app, tray_click());

  EXPECT_THAT(log_lines(), ElementsAre("toggle_window: WINDOW_VISIBLE=true", "toggle_window: hiding panel"));
  EXPECT_THAT(window().calls, ElementsAre("hide"));
  ASSERT_EQ(app->emitted.size(), 1u);
  EXPECT_EQ(app->emitted[0].event, "native-mouse-left");
  EXPECT_EQ(app->emitted[0].payload, shell::Json::object());
  EXPECT_FALSE(panel().visible());
  EXPECT_EQ(panel().shown_at_ms(), 0u);
  EXPECT_FALSE(panel().pointer_inside());
}

TEST_F(PanelToggle, ToggleCommandShowsWithoutPlacement) {
  window().monitors = std::vector<shell::Monitor>{laptop()};
  toggle_main_window(app);
  EXPECT_THAT(log_lines(),
              ElementsAre("toggle_window: WINDOW_VISIBLE=false", "show_panel_window: window.show + set_focus"));
  EXPECT_THAT(window().calls, ElementsAre("show", "set_focus"));
  EXPECT_TRUE(panel().visible());
}

// A failed show or focus still leaves the panel marked visible and its log line written.
TEST_F(PanelToggle, ShowAndFocusFailuresAreIgnored) {
  window().show_result = fail("no show");
  window().focus_result = fail("no focus");
  toggle_main_window(app);
  EXPECT_TRUE(panel().visible());
  EXPECT_EQ(log_lines().back(), "show_panel_window: window.show + set_focus");
}

// Without a main window the toggle returns before logging or touching the flags.
TEST_F(PanelToggle, ToggleWithoutMainWindowDoesNothing) {
  app->window.reset();
  toggle_window(app, tray_click());
  EXPECT_TRUE(log_lines().empty());
  EXPECT_FALSE(panel().visible());
}

// The hide command does not consult the flags first: a panel that is already hidden is hidden and
// announced again.
TEST_F(PanelToggle, HideCommandWhileHiddenStillAnnouncesAndHides) {
  ASSERT_TRUE(panel().set_app_handle(app));
  hide_window(app);
  EXPECT_THAT(app->emitted_names(), ElementsAre("native-mouse-left"));
  EXPECT_THAT(window().calls, ElementsAre("hide"));
  EXPECT_FALSE(panel().visible());
  EXPECT_EQ(panel().shown_at_ms(), 0u);
}

TEST_F(PanelToggle, HideCommandResetsFlagsOfVisiblePanel) {
  ASSERT_TRUE(panel().set_app_handle(app));
  set_flags(true, clock_ms);
  // The flags are reset even though the window refuses to hide.
  window().hide_result = fail("cannot hide");
  hide_window(app);
  EXPECT_FALSE(panel().visible());
  EXPECT_EQ(panel().shown_at_ms(), 0u);
}

TEST_F(PanelToggle, HideCommandWithoutMainWindowChangesNothing) {
  ASSERT_TRUE(panel().set_app_handle(app));
  // Unlike a failed hide, a missing window leaves the flags and show time as they were and emits
  // nothing.
  app->window.reset();
  set_flags(true, clock_ms);
  hide_window(app);
  EXPECT_TRUE(panel().visible());
  EXPECT_EQ(panel().shown_at_ms(), clock_ms);
  EXPECT_TRUE(app->emitted.empty());
}

TEST_F(PanelToggle, HideBeforeAppHandleEmitsNothingButHides) {
  // Without an app handle there is nothing to emit through, but the window still hides and
  // pointer_inside clears.
  set_flags(true, clock_ms, true);
  hide_panel_window(window());
  EXPECT_TRUE(app->emitted.empty());
  EXPECT_THAT(window().calls, ElementsAre("hide"));
  EXPECT_FALSE(panel().pointer_inside());
}

TEST_F(PanelToggle, AppHandleIsSetOnce) {
  auto other = std::make_shared<FakeApp>();
  EXPECT_EQ(panel().app_handle(), nullptr);
  EXPECT_TRUE(panel().set_app_handle(app));
  // A second handle is refused and the first one kept.
  EXPECT_FALSE(panel().set_app_handle(other));
  EXPECT_EQ(panel().app_handle(), app);
}

TEST_F(PanelToggle, ShowBeforeEpochStoresZeroSoNoGraceApplies) {
  clock_ms = 0;  // what now_unix_ms() reads when the clock is before 1970
  toggle_main_window(app);
  EXPECT_TRUE(panel().visible());
  EXPECT_EQ(panel().shown_at_ms(), 0u);
  // A show time of 0 counts as no show at all, so no grace applies, unlike the show at 5 in the
  // next test.
  EXPECT_FALSE(within_show_grace(panel().shown_at_ms()));
}

TEST_F(PanelToggle, ElapsedTimeSaturatesAtZero) {
  // Times ahead of the clock, up to the largest value, give 0 instead of wrapping around.
  EXPECT_EQ(elapsed_since_ms(clock_ms + 1), 0u);
  EXPECT_EQ(elapsed_since_ms(std::numeric_limits<uint64_t>::max()), 0u);
  EXPECT_EQ(elapsed_since_ms(clock_ms - 42), 42u);
  // A clock before the epoch reads 0: every show then counts as just now.
  clock_ms = 0;
  EXPECT_EQ(elapsed_since_ms(5), 0u);
  // Here 5 − 0 saturates to 0 elapsed, so a show at 5 is within grace; with the test above, this
  // shows that 0 itself is handled as no show.
  EXPECT_TRUE(within_show_grace(5));
}

// Every way the panel hides ends in the same state: not visible, no show
// time, pointer outside, the page told the pointer left.
struct HidePath {
  std::string name;
  std::function<void(const std::shared_ptr<FakeApp>&)> hide;
};
void PrintTo(const HidePath& path, std::ostream* os) { *os << path.name; }

class PanelHidePaths : public PanelFixture, public ::testing::WithParamInterface<HidePath> {};

// Starts from a visible panel shown five seconds ago with the pointer inside, so each path has all
// three flags to clear.
TEST_P(PanelHidePaths, LeaveEveryFlagCleared) {
  ASSERT_TRUE(panel().set_app_handle(app));
  set_flags(true, clock_ms - 5000, true);
  GetParam().hide(app);
  EXPECT_FALSE(panel().visible());
  EXPECT_EQ(panel().shown_at_ms(), 0u);
  EXPECT_FALSE(panel().pointer_inside());
  EXPECT_THAT(window().calls, ElementsAre("hide"));
  EXPECT_THAT(app->emitted_names(), ElementsAre("native-mouse-left"));
}

// The tray toggle and the toggle command hide here only because the panel starts visible.
INSTANTIATE_TEST_SUITE_P(
    Paths, PanelHidePaths,
    ::testing::Values(HidePath{"Toggle", [](const auto& app) { toggle_window(app, tray_click()); }},
                      HidePath{"ToggleCommand", [](const auto& app) { toggle_main_window(app); }},
                      HidePath{"HideCommand", [](const auto& app) { hide_window(app); }},
                      HidePath{"HideRoutine", [](const auto& app) { hide_panel_window(*app->window); }}),
    [](const auto& info) { return info.param.name; });

// A plain TEST sets no fixture clock, so this reads the real wall clock: well past the epoch, and
// less than a minute before the elapsed check.
TEST(PanelClock, WallClockIsAfterTheEpoch) {
  const uint64_t now = now_unix_ms();
  EXPECT_GT(now, 1'600'000'000'000u);
  EXPECT_LT(elapsed_since_ms(now), 60'000u);
}

}  // namespace
}  // namespace orvane::panel::test
