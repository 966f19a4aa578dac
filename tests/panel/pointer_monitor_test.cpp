/*
 * Drives the panel's global pointer handling through a fake app and window. It covers installing
 * the click monitor, a press that hides a shown panel once its grace period has passed, and motion
 * that becomes panel-relative move and leave events. The fixture gives the window a frame at
 * origin (100, 200) sized 1368 by 945, and show_panel marks the panel visible with a show time
 * some milliseconds before the fixture clock. Each acting test first gives the panel an app handle
 * through install_global_click_monitor or set_app_handle. Results are read from the panel's flags,
 * the window's recorded calls, the app's emitted events and the log.
 */
#include "panel/pointer_monitor.h"
#include "panel_fixture.h"

namespace orvane::panel::test {
namespace {

using ::testing::ElementsAre;
using Kind = shell::PointerEvent::Kind;

// The point (5, 5) lies left of and above the fixture frame, so this press is always outside the
// panel.
shell::PointerEvent press() { return {Kind::ButtonPress, 5, 5}; }
shell::PointerEvent move_to(double x, double y) { return {Kind::Motion, x, y}; }

class PanelPointerMonitor : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    // The motion tests count on these numbers, for example (1468, 1145) is origin plus size, the
    // frame's far corner.
    window().frame_result = shell::Frame{100, 200, 1368, 945};
  }
  // The show time is taken from the fixture clock, so an argument of 1000 means the panel was
  // shown one second ago.
  void show_panel(uint64_t ago_ms) { set_flags(true, clock_ms - ago_ms); }
};

// A second install, even with another app, must keep the first handle and the single registered
// handler, and log that it skipped.
TEST_F(PanelPointerMonitor, InstallFillsAppHandleOnceAndLogsMonitorId) {
  install_global_click_monitor(app);
  EXPECT_EQ(panel().app_handle(), app);
  EXPECT_EQ(app->monitor_handlers.size(), 1u);

  install_global_click_monitor(std::make_shared<FakeApp>());
  EXPECT_EQ(panel().app_handle(), app);
  EXPECT_EQ(app->monitor_handlers.size(), 1u);
  EXPECT_THAT(log_lines(), ElementsAre("install_global_click_monitor: monitor=0xbeef",
                                       "install_global_click_monitor: already installed; skipping"));
}

TEST_F(PanelPointerMonitor, InstallWithoutPointerFacilityLogsTheReason) {
  // Makes the fake's monitor registration fail; the handle is still stored and the error text is
  // logged as the reason.
  app->monitor_result = std::unexpected(std::string("XInput2 is not available"));
  install_global_click_monitor(app);
  EXPECT_EQ(panel().app_handle(), app);
  EXPECT_THAT(log_lines(), ElementsAre("install_global_click_monitor: XInput2 is not available"));
}

TEST_F(PanelPointerMonitor, InstalledHandlerReachesClickOutsideHandler) {
  install_global_click_monitor(app);
  show_panel(1000);
  // Calls the handler the monitor registered, showing it reaches click_outside_handler, which
  // hides a panel shown a second ago.
  app->monitor_handlers.at(0)(press());
  EXPECT_FALSE(panel().visible());
}

// One grace-period sample: how long before the press the panel was shown, and whether that press
// must hide it.
struct GraceCase {
  uint64_t shown_ago_ms;
  bool hides;
};
// Prints the delay, so a failing case reads as, for example, 99ms.
void PrintTo(const GraceCase& c, std::ostream* os) { *os << c.shown_ago_ms << "ms"; }

class PanelPointerGrace : public PanelPointerMonitor, public ::testing::WithParamInterface<GraceCase> {};

// The whole hide path (log, window hide, leave event, cleared flags) runs only when the show is
// old enough.
TEST_P(PanelPointerGrace, PressHidesOnlyAfterGracePeriod) {
  ASSERT_TRUE(panel().set_app_handle(app));
  show_panel(GetParam().shown_ago_ms);
  click_outside_handler(press());
  if (GetParam().hides) {
    EXPECT_THAT(log_lines(), ElementsAre("global_click_outside: hiding panel"));
    EXPECT_THAT(window().calls, ElementsAre("hide"));
    // Announced even though the pointer never was over the panel.
    EXPECT_THAT(app->emitted_names(), ElementsAre("native-mouse-left"));
    EXPECT_FALSE(panel().visible());
    // Hiding resets the recorded show time to zero.
    EXPECT_EQ(panel().shown_at_ms(), 0u);
  } else {
    EXPECT_TRUE(log_lines().empty());
    EXPECT_TRUE(window().calls.empty());
    EXPECT_TRUE(app->emitted.empty());
    EXPECT_TRUE(panel().visible());
  }
}

// 99 and 100 straddle the boundary: shown 99 ms ago the press is ignored, shown 100 ms ago it
// hides, so an age of exactly 100 already counts as past the grace period.
INSTANTIATE_TEST_SUITE_P(Cases, PanelPointerGrace,
                         ::testing::Values(GraceCase{0, false}, GraceCase{99, false}, GraceCase{100, true},
                                           GraceCase{5000, true}),
                         [](const auto& info) { return "ShownAgo" + std::to_string(info.param.shown_ago_ms) + "ms"; });

// A show time of zero counts as no recorded show, so the grace check does not hold the press back.
TEST_F(PanelPointerMonitor, PressWithNoRecordedShowHidesAtOnce) {
  ASSERT_TRUE(panel().set_app_handle(app));
  set_flags(true, 0);
  click_outside_handler(press());
  EXPECT_FALSE(panel().visible());
}

// Moving the clock back behind the recorded show gives a negative age, and the press must then be
// ignored rather than treated as a very old show.
TEST_F(PanelPointerMonitor, PressWithClockBeforeEpochIsIgnoredDuringAnyShow) {
  ASSERT_TRUE(panel().set_app_handle(app));
  show_panel(10'000);
  clock_ms = 0;
  click_outside_handler(press());
  EXPECT_TRUE(panel().visible());
}

// Even when the window refuses to hide, the panel's own visible and pointer_inside flags are
// cleared; the third set_flags argument starts the pointer inside.
TEST_F(PanelPointerMonitor, PressHidesEvenWhenHideFails) {
  ASSERT_TRUE(panel().set_app_handle(app));
  window().hide_result = fail("gone");
  set_flags(true, clock_ms - 1000, true);
  click_outside_handler(press());
  EXPECT_FALSE(panel().visible());
  EXPECT_FALSE(panel().pointer_inside());
}

// With the panel hidden, neither a press nor a motion logs anything, touches the window or emits
// an event.
TEST_F(PanelPointerMonitor, NothingHappensWhileHidden) {
  ASSERT_TRUE(panel().set_app_handle(app));
  click_outside_handler(press());
  click_outside_handler(move_to(500, 500));
  EXPECT_TRUE(log_lines().empty());
  EXPECT_TRUE(window().calls.empty());
  EXPECT_TRUE(app->emitted.empty());
}

TEST_F(PanelPointerMonitor, NothingHappensBeforeAppHandle) {
  show_panel(1000);
  click_outside_handler(press());
  EXPECT_TRUE(panel().visible());
  EXPECT_TRUE(app->emitted.empty());
}

// With the fake's window dropped there is no main window, so the handler returns without hiding.
TEST_F(PanelPointerMonitor, NothingHappensWithoutMainWindow) {
  ASSERT_TRUE(panel().set_app_handle(app));
  app->window.reset();
  show_panel(1000);
  click_outside_handler(press());
  EXPECT_TRUE(panel().visible());
}

// Each payload is the position minus the frame origin: (100, 200) maps to (0, 0) and (1468, 1145)
// maps to (1368, 945).
TEST_F(PanelPointerMonitor, CornersMapToZeroAndFrameSize) {
  ASSERT_TRUE(panel().set_app_handle(app));
  show_panel(1000);
  click_outside_handler(move_to(100, 200));
  click_outside_handler(move_to(1468, 1145));
  ASSERT_EQ(app->emitted.size(), 2u);
  EXPECT_EQ(app->emitted[0].event, "native-mouse-moved");
  EXPECT_EQ(app->emitted[0].payload, (shell::Json{{"x", 0.0}, {"y", 0.0}}));
  EXPECT_EQ(app->emitted[1].payload, (shell::Json{{"x", 1368.0}, {"y", 945.0}}));
}

// When the frame cannot be read, motion emits nothing and the inside flag keeps its earlier value.
TEST_F(PanelPointerMonitor, MotionWithoutFrameIsIgnored) {
  ASSERT_TRUE(panel().set_app_handle(app));
  window().frame_result = std::unexpected(std::string("unmapped"));
  set_flags(true, clock_ms - 1000, true);
  click_outside_handler(move_to(0, 0));
  EXPECT_TRUE(app->emitted.empty());
  EXPECT_TRUE(panel().pointer_inside());
}

// One motion sample: the inside flag before the move, the target point, the event names it must
// emit, and the inside flag after it.
struct MotionCase {
  std::string name;
  bool was_inside;
  double x, y;
  std::vector<std::string> emitted;
  bool inside_after;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

class PanelPointerState : public PanelPointerMonitor, public ::testing::WithParamInterface<MotionCase> {};

// The third set_flags argument seeds the inside flag that the move starts from; motion alone never
// hides the panel.
TEST_P(PanelPointerState, FollowsThePointer) {
  const auto& c = GetParam();
  ASSERT_TRUE(panel().set_app_handle(app));
  set_flags(true, clock_ms - 1000, c.was_inside);
  click_outside_handler(move_to(c.x, c.y));
  EXPECT_EQ(app->emitted_names(), c.emitted);
  EXPECT_EQ(panel().pointer_inside(), c.inside_after);
  EXPECT_TRUE(panel().visible());
}

// x = 50 lies left of origin 100, and 1468.01 lies just past 100 + 1368, so both are outside. A
// NaN coordinate also counts as outside. Only a move from inside to outside emits a leave.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelPointerState,
    ::testing::Values(MotionCase{"OutsideToInside", false, 500, 500, {"native-mouse-moved"}, true},
                      MotionCase{"InsideToInside", true, 500, 500, {"native-mouse-moved"}, true},
                      MotionCase{"InsideToOutside", true, 50, 500, {"native-mouse-left"}, false},
                      MotionCase{"OutsideToOutside", false, 50, 500, {}, false},
                      MotionCase{"JustPastRightEdge", true, 1468.01, 500, {"native-mouse-left"}, false},
                      MotionCase{"NaNPositionIsOutside", true, std::nan(""), 500, {"native-mouse-left"}, false}),
    [](const auto& info) { return info.param.name; });

// After the pointer leaves, further outside moves stay silent, so a run of them yields a single
// leave.
TEST_F(PanelPointerMonitor, OneLeaveEmitsExactlyOneLeftEvent) {
  ASSERT_TRUE(panel().set_app_handle(app));
  show_panel(1000);
  click_outside_handler(move_to(500, 500));
  click_outside_handler(move_to(600, 600));
  click_outside_handler(move_to(10, 10));
  click_outside_handler(move_to(20, 20));
  click_outside_handler(move_to(30, 30));
  EXPECT_THAT(app->emitted_names(), ElementsAre("native-mouse-moved", "native-mouse-moved", "native-mouse-left"));
}

}  // namespace
}  // namespace orvane::panel::test
