/*
 * Drives the panel's toggle, hide and timing functions against a fake app and window. Each test
 * then checks three things together: the debug log lines, the calls the fake window recorded, and
 * the shared atomics WINDOW_VISIBLE, LAST_WINDOW_SHOWN_AT_MS and MOUSE_INSIDE_WINDOW. The fixture
 * resets those atomics and installs its own clock before each test, so clock_ms decides every
 * "now". Events such as native-mouse-left reach app->emitted only after set_app_handle has stored
 * the app, which is why the hide tests set it first.
 */
#include <limits>

#include "tray/panel.h"
#include "tray/panel_state.h"
#include "tray_fixture.h"

namespace orvane::tray::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// A monitor whose work area starts 74 pixels down and whose scale factor is 2; the expected
// placement in the first test puts the panel's top at exactly that y of 74.
shell::Monitor laptop() {
  shell::Monitor m;
  m.size = {3024, 1964};
  m.scale_factor = 2;
  m.work_area.position = {0, 74};
  m.work_area.size = {3024, 1890};
  return m;
}

// A tray icon click whose rectangle sits near the right end of the laptop monitor. toggle_window
// uses it for placement, while toggle_main_window takes no event at all.
shell::TrayIconEvent tray_click() {
  shell::TrayIconEvent event;
  event.id = "orvane-tray";
  event.rect = {shell::PhysicalPosition{2800, 0}, shell::PhysicalSize{68, 48}};
  return event;
}

using TrayPanel = TrayFixture;

// A show from hidden must set position and size before show and set_focus, in that order, and must
// log the visibility read, monitor scoring and positioning before the show line. Showing emits no
// event.
TEST_F(TrayPanel, ToggleFromHiddenPlacesShowsAndFocuses) {
  window().monitors = std::vector<shell::Monitor>{laptop()};
  toggle_window(app, tray_click());

  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "toggle_window: WINDOW_VISIBLE=false");
  EXPECT_THAT(lines[1], StartsWith("monitor_score "));
  EXPECT_THAT(lines[2], StartsWith("position_window click="));
  EXPECT_EQ(lines[3], "show_panel_window: window.show + set_focus");
  EXPECT_THAT(window().calls, ElementsAre("set_position(144,74)", "set_size(1368x945)",
                                          "show", "set_focus"));
  EXPECT_TRUE(WINDOW_VISIBLE.load());
  EXPECT_EQ(LAST_WINDOW_SHOWN_AT_MS.load(), clock_ms);
  EXPECT_TRUE(app->emitted.empty());
}

// The app handle is set so that the hide path can emit. The stored show time goes back to 0, the
// value that means no recorded show.
TEST_F(TrayPanel, ToggleFromVisibleHidesAndAnnouncesPointerLeft) {
  ASSERT_TRUE(set_app_handle(app));
  WINDOW_VISIBLE.store(true);
  LAST_WINDOW_SHOWN_AT_MS.store(clock_ms - 5000);
  MOUSE_INSIDE_WINDOW.store(true);

  toggle_window(app, tray_click());

  EXPECT_THAT(log_lines(), ElementsAre("toggle_window: WINDOW_VISIBLE=true",
                                       "toggle_window: hiding panel"));
  EXPECT_THAT(window().calls, ElementsAre("hide"));
  ASSERT_EQ(app->emitted.size(), 1u);
  EXPECT_EQ(app->emitted[0].event, "native-mouse-left");
  EXPECT_EQ(app->emitted[0].payload, shell::Json::object());
  EXPECT_FALSE(WINDOW_VISIBLE.load());
  EXPECT_EQ(LAST_WINDOW_SHOWN_AT_MS.load(), 0u);
  EXPECT_FALSE(MOUSE_INSIDE_WINDOW.load());
}

// The command path has no click to place against, so it writes no monitor_score or position_window
// line and makes no set_position or set_size call, even with a monitor present.
TEST_F(TrayPanel, ToggleCommandShowsWithoutPlacement) {
  window().monitors = std::vector<shell::Monitor>{laptop()};
  toggle_main_window(app);
  EXPECT_THAT(log_lines(), ElementsAre("toggle_window: WINDOW_VISIBLE=false",
                                       "show_panel_window: window.show + set_focus"));
  EXPECT_THAT(window().calls, ElementsAre("show", "set_focus"));
  EXPECT_TRUE(WINDOW_VISIBLE.load());
}

// Errors from show and set_focus are swallowed: the panel still counts as visible and the same log
// line is written.
TEST_F(TrayPanel, ShowAndFocusFailuresAreIgnored) {
  window().show_result = fail("no show");
  window().focus_result = fail("no focus");
  toggle_main_window(app);
  EXPECT_TRUE(WINDOW_VISIBLE.load());
  EXPECT_EQ(log_lines().back(), "show_panel_window: window.show + set_focus");
}

// With no main window, the toggle returns before it even logs the visibility read.
TEST_F(TrayPanel, ToggleWithoutMainWindowDoesNothing) {
  app->window.reset();
  toggle_window(app, tray_click());
  EXPECT_TRUE(log_lines().empty());
  EXPECT_FALSE(WINDOW_VISIBLE.load());
}

// hide_window does not check WINDOW_VISIBLE, so it emits native-mouse-left and calls hide even
// when the panel is already hidden.
TEST_F(TrayPanel, HideCommandWhileHiddenStillAnnouncesAndHides) {
  ASSERT_TRUE(set_app_handle(app));
  hide_window(app);
  EXPECT_THAT(app->emitted_names(), ElementsAre("native-mouse-left"));
  EXPECT_THAT(window().calls, ElementsAre("hide"));
  EXPECT_FALSE(WINDOW_VISIBLE.load());
  EXPECT_EQ(LAST_WINDOW_SHOWN_AT_MS.load(), 0u);
}

// The flags are reset even when hide fails, so a failed hide still leaves the panel recorded as
// hidden.
TEST_F(TrayPanel, HideCommandResetsFlagsOfVisiblePanel) {
  ASSERT_TRUE(set_app_handle(app));
  WINDOW_VISIBLE.store(true);
  LAST_WINDOW_SHOWN_AT_MS.store(clock_ms);
  window().hide_result = fail("cannot hide");
  hide_window(app);
  EXPECT_FALSE(WINDOW_VISIBLE.load());
  EXPECT_EQ(LAST_WINDOW_SHOWN_AT_MS.load(), 0u);
}

// Without a main window, hide_window returns before it touches the flags or emits anything.
TEST_F(TrayPanel, HideCommandWithoutMainWindowChangesNothing) {
  ASSERT_TRUE(set_app_handle(app));
  app->window.reset();
  WINDOW_VISIBLE.store(true);
  LAST_WINDOW_SHOWN_AT_MS.store(clock_ms);
  hide_window(app);
  EXPECT_TRUE(WINDOW_VISIBLE.load());
  EXPECT_EQ(LAST_WINDOW_SHOWN_AT_MS.load(), clock_ms);
  EXPECT_TRUE(app->emitted.empty());
}

// hide_panel_window takes the window directly. It still hides and clears MOUSE_INSIDE_WINDOW, but
// with no app handle it has nowhere to emit.
TEST_F(TrayPanel, HideBeforeAppHandleEmitsNothingButHides) {
  MOUSE_INSIDE_WINDOW.store(true);
  hide_panel_window(window());
  EXPECT_TRUE(app->emitted.empty());
  EXPECT_THAT(window().calls, ElementsAre("hide"));
  EXPECT_FALSE(MOUSE_INSIDE_WINDOW.load());
}

// The first handle wins: a second set_app_handle returns false and leaves the first app in place.
TEST_F(TrayPanel, AppHandleIsSetOnce) {
  auto other = std::make_shared<FakeApp>();
  EXPECT_EQ(app_handle(), nullptr);
  EXPECT_TRUE(set_app_handle(app));
  EXPECT_FALSE(set_app_handle(other));
  EXPECT_EQ(app_handle(), app);
}

// A stored 0 doubles as "no recorded show", so a show at clock 0 cannot be told apart from none.
// That is why within_show_grace(0) is false here, while within_show_grace(5) below is true at the
// same clock.
TEST_F(TrayPanel, ShowBeforeEpochStoresZeroSoNoGraceApplies) {
  clock_ms = 0;  // what now_unix_ms() reads when the clock is before 1970
  toggle_main_window(app);
  EXPECT_TRUE(WINDOW_VISIBLE.load());
  EXPECT_EQ(LAST_WINDOW_SHOWN_AT_MS.load(), 0u);
  EXPECT_FALSE(within_show_grace(LAST_WINDOW_SHOWN_AT_MS.load()));
}

// elapsed_since_ms subtracts from now and clamps to 0 instead of wrapping. A time 1 ms in the
// future, or the largest uint64_t, gives 0, while clock_ms - 42 gives 42.
TEST_F(TrayPanel, ElapsedTimeSaturatesAtZero) {
  EXPECT_EQ(elapsed_since_ms(clock_ms + 1), 0u);
  EXPECT_EQ(elapsed_since_ms(std::numeric_limits<uint64_t>::max()), 0u);
  EXPECT_EQ(elapsed_since_ms(clock_ms - 42), 42u);
  // A clock before the epoch reads 0: every show then counts as just now.
  clock_ms = 0;
  EXPECT_EQ(elapsed_since_ms(5), 0u);
  EXPECT_TRUE(within_show_grace(5));
}

// A plain TEST, so no fixture clock is installed and now_unix_ms reads the real wall clock. The
// lower bound rules out a zero or tiny reading, and the 60 s bound checks elapsed_since_ms against
// that same clock.
TEST(TrayClock, WallClockIsAfterTheEpoch) {
  const uint64_t now = now_unix_ms();
  EXPECT_GT(now, 1'600'000'000'000u);
  EXPECT_LT(elapsed_since_ms(now), 60'000u);
}

}  // namespace
}  // namespace orvane::tray::test
