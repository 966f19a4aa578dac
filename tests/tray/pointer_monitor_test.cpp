/*
 * Exercises the global pointer monitor: installing it only once, and the handler
 * click_outside_handler that the installed monitor calls. While the panel is visible, a button
 * press hides it once the show is at least 100 ms old. Motion never hides the panel. Instead it
 * becomes frame-relative native-mouse-moved events while the pointer is inside the frame, and a
 * single native-mouse-left when it leaves. The handler finds the app through the shared app handle
 * rather than an argument, so each test either sets that handle first or checks what happens
 * without it.
 */
#include "tray/panel_state.h"
#include "tray/pointer_monitor.h"
#include "tray_fixture.h"

namespace orvane::tray::test {
namespace {

using ::testing::ElementsAre;
using Kind = shell::PointerEvent::Kind;

// A press at (5,5), which lies left of and above the frame set in SetUp.
shell::PointerEvent press() { return {Kind::ButtonPress, 5, 5}; }
shell::PointerEvent move_to(double x, double y) { return {Kind::Motion, x, y}; }

class TrayPointerMonitor : public TrayFixture {
 protected:
  void SetUp() override {
    TrayFixture::SetUp();
    // The frame has origin (100,200) and size 1368x945. The handler subtracts the origin, so
    // screen point (100,200) maps to (0,0) and (1468,1145) maps to (1368,945).
    window().frame_result = shell::Frame{100, 200, 1368, 945};
  }
  // Marks the panel visible with a show ago_ms before the fixture clock. clock_ms is large, so the
  // subtraction does not wrap for the offsets used here.
  void show_panel(uint64_t ago_ms) {
    WINDOW_VISIBLE.store(true);
    LAST_WINDOW_SHOWN_AT_MS.store(clock_ms - ago_ms);
  }
};

// The second install passes a different app, yet the handle stays the first app and no second
// handler is registered on it. 0xbeef is the id logged for the fake's monitor.
TEST_F(TrayPointerMonitor, InstallFillsAppHandleOnceAndLogsMonitorId) {
  install_global_click_monitor(app);
  EXPECT_EQ(app_handle(), app);
  EXPECT_EQ(app->monitor_handlers.size(), 1u);

  install_global_click_monitor(std::make_shared<FakeApp>());
  EXPECT_EQ(app_handle(), app);
  EXPECT_EQ(app->monitor_handlers.size(), 1u);
  EXPECT_THAT(log_lines(), ElementsAre("install_global_click_monitor: monitor=0xbeef",
                                       "install_global_click_monitor: already installed; skipping"));
}

// A failing monitor still leaves the app handle set, and the error text is logged unchanged after
// the prefix.
TEST_F(TrayPointerMonitor, InstallWithoutPointerFacilityLogsTheReason) {
  app->monitor_result = std::unexpected(std::string("XInput2 is not available"));
  install_global_click_monitor(app);
  EXPECT_EQ(app_handle(), app);
  EXPECT_THAT(log_lines(), ElementsAre("install_global_click_monitor: XInput2 is not available"));
}

// Goes through the handler the app registered rather than calling click_outside_handler directly,
// which shows that the two are wired together.
TEST_F(TrayPointerMonitor, InstalledHandlerReachesClickOutsideHandler) {
  install_global_click_monitor(app);
  show_panel(1000);
  app->monitor_handlers.at(0)(press());
  EXPECT_FALSE(WINDOW_VISIBLE.load());
}

// One grace case: how long before the clock the panel was shown, and whether a press should hide
// it.
struct GraceCase {
  uint64_t shown_ago_ms;
  bool hides;
};
// Prints the case as its age in ms in test output.
void PrintTo(const GraceCase& c, std::ostream* os) { *os << c.shown_ago_ms << "ms"; }

class TrayPointerGrace : public TrayPointerMonitor,
                         public ::testing::WithParamInterface<GraceCase> {};

TEST_P(TrayPointerGrace, PressHidesOnlyAfterGracePeriod) {
  ASSERT_TRUE(set_app_handle(app));
  show_panel(GetParam().shown_ago_ms);
  click_outside_handler(press());
  if (GetParam().hides) {
    EXPECT_THAT(log_lines(), ElementsAre("global_click_outside: hiding panel"));
    EXPECT_THAT(window().calls, ElementsAre("hide"));
    // Announced even though the pointer never was over the panel.
    EXPECT_THAT(app->emitted_names(), ElementsAre("native-mouse-left"));
    EXPECT_FALSE(WINDOW_VISIBLE.load());
    EXPECT_EQ(LAST_WINDOW_SHOWN_AT_MS.load(), 0u);
  } else {
    EXPECT_TRUE(log_lines().empty());
    EXPECT_TRUE(window().calls.empty());
    EXPECT_TRUE(app->emitted.empty());
    EXPECT_TRUE(WINDOW_VISIBLE.load());
  }
}

// The cases straddle the 100 ms grace. A show 99 ms ago keeps the panel and one 100 ms ago hides
// it, so the bound is inclusive on the hiding side.
INSTANTIATE_TEST_SUITE_P(Cases, TrayPointerGrace,
                         ::testing::Values(GraceCase{0, false}, GraceCase{99, false},
                                           GraceCase{100, true}, GraceCase{5000, true}),
                         [](const auto& info) {
                           return "ShownAgo" + std::to_string(info.param.shown_ago_ms) + "ms";
                         });

// A stored show time of 0 means no recorded show, so no grace applies and the press hides at once.
TEST_F(TrayPointerMonitor, PressWithNoRecordedShowHidesAtOnce) {
  ASSERT_TRUE(set_app_handle(app));
  WINDOW_VISIBLE.store(true);
  LAST_WINDOW_SHOWN_AT_MS.store(0);
  click_outside_handler(press());
  EXPECT_FALSE(WINDOW_VISIBLE.load());
}

// With the clock at 0, elapsed_since_ms clamps to 0 for any nonzero show time. The press therefore
// always falls inside the grace and is ignored.
TEST_F(TrayPointerMonitor, PressWithClockBeforeEpochIsIgnoredDuringAnyShow) {
  ASSERT_TRUE(set_app_handle(app));
  show_panel(10'000);
  clock_ms = 0;
  click_outside_handler(press());
  EXPECT_TRUE(WINDOW_VISIBLE.load());
}

// The flags are cleared even though hide fails.
TEST_F(TrayPointerMonitor, PressHidesEvenWhenHideFails) {
  ASSERT_TRUE(set_app_handle(app));
  window().hide_result = fail("gone");
  MOUSE_INSIDE_WINDOW.store(true);
  show_panel(1000);
  click_outside_handler(press());
  EXPECT_FALSE(WINDOW_VISIBLE.load());
  EXPECT_FALSE(MOUSE_INSIDE_WINDOW.load());
}

// While WINDOW_VISIBLE is false, neither presses nor motion do anything: no log line, no window
// call and no event.
TEST_F(TrayPointerMonitor, NothingHappensWhileHidden) {
  ASSERT_TRUE(set_app_handle(app));
  click_outside_handler(press());
  click_outside_handler(move_to(500, 500));
  EXPECT_TRUE(log_lines().empty());
  EXPECT_TRUE(window().calls.empty());
  EXPECT_TRUE(app->emitted.empty());
}

// Without an app handle, the handler returns before hiding.
TEST_F(TrayPointerMonitor, NothingHappensBeforeAppHandle) {
  show_panel(1000);
  click_outside_handler(press());
  EXPECT_TRUE(WINDOW_VISIBLE.load());
  EXPECT_TRUE(app->emitted.empty());
}

// Without a main window, the handler leaves the panel visible.
TEST_F(TrayPointerMonitor, NothingHappensWithoutMainWindow) {
  ASSERT_TRUE(set_app_handle(app));
  app->window.reset();
  show_panel(1000);
  click_outside_handler(press());
  EXPECT_TRUE(WINDOW_VISIBLE.load());
}

// Both corners count as inside, so the frame test includes its right and bottom edges. Payloads
// are doubles measured from the frame origin.
TEST_F(TrayPointerMonitor, CornersMapToZeroAndFrameSize) {
  ASSERT_TRUE(set_app_handle(app));
  show_panel(1000);
  click_outside_handler(move_to(100, 200));
  click_outside_handler(move_to(1468, 1145));
  ASSERT_EQ(app->emitted.size(), 2u);
  EXPECT_EQ(app->emitted[0].event, "native-mouse-moved");
  EXPECT_EQ(app->emitted[0].payload, (shell::Json{{"x", 0.0}, {"y", 0.0}}));
  EXPECT_EQ(app->emitted[1].payload, (shell::Json{{"x", 1368.0}, {"y", 945.0}}));
}

// If the frame cannot be read, motion emits nothing and leaves MOUSE_INSIDE_WINDOW as it was.
TEST_F(TrayPointerMonitor, MotionWithoutFrameIsIgnored) {
  ASSERT_TRUE(set_app_handle(app));
  window().frame_result = std::unexpected(std::string("unmapped"));
  show_panel(1000);
  MOUSE_INSIDE_WINDOW.store(true);
  click_outside_handler(move_to(0, 0));
  EXPECT_TRUE(app->emitted.empty());
  EXPECT_TRUE(MOUSE_INSIDE_WINDOW.load());
}

// One motion case: the inside flag before the move, the pointer position, the expected event names
// and the flag after.
struct MotionCase {
  std::string name;
  bool was_inside;
  double x, y;
  std::vector<std::string> emitted;
  bool inside_after;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }


class TrayPointerState : public TrayPointerMonitor,
                         public ::testing::WithParamInterface<MotionCase> {};

// Motion alone never hides the panel, whatever the transition.
TEST_P(TrayPointerState, FollowsThePointer) {
  const auto& c = GetParam();
  ASSERT_TRUE(set_app_handle(app));
  show_panel(1000);
  MOUSE_INSIDE_WINDOW.store(c.was_inside);
  click_outside_handler(move_to(c.x, c.y));
  EXPECT_EQ(app->emitted_names(), c.emitted);
  EXPECT_EQ(MOUSE_INSIDE_WINDOW.load(), c.inside_after);
  EXPECT_TRUE(WINDOW_VISIBLE.load());
}

// native-mouse-moved is sent for every inside position, whether or not the pointer was already
// inside, but native-mouse-left only for an inside-to-outside move. 1468.01 lies just past the
// inclusive right edge at 100 + 1368. A NaN x fails every bound comparison and so counts as
// outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayPointerState,
    ::testing::Values(
        MotionCase{"OutsideToInside", false, 500, 500, {"native-mouse-moved"}, true},
        MotionCase{"InsideToInside", true, 500, 500, {"native-mouse-moved"}, true},
        MotionCase{"InsideToOutside", true, 50, 500, {"native-mouse-left"}, false},
        MotionCase{"OutsideToOutside", false, 50, 500, {}, false},
        MotionCase{"JustPastRightEdge", true, 1468.01, 500, {"native-mouse-left"}, false},
        MotionCase{"NaNPositionIsOutside", true, std::nan(""), 500, {"native-mouse-left"}, false}),
    [](const auto& info) { return info.param.name; });

// Once the pointer is outside, further outside moves emit nothing: five moves give two moved
// events and one left.
TEST_F(TrayPointerMonitor, OneLeaveEmitsExactlyOneLeftEvent) {
  ASSERT_TRUE(set_app_handle(app));
  show_panel(1000);
  click_outside_handler(move_to(500, 500));
  click_outside_handler(move_to(600, 600));
  click_outside_handler(move_to(10, 10));
  click_outside_handler(move_to(20, 20));
  click_outside_handler(move_to(30, 30));
  EXPECT_THAT(app->emitted_names(),
              ElementsAre("native-mouse-moved", "native-mouse-moved", "native-mouse-left"));
}

}  // namespace
}  // namespace orvane::tray::test
