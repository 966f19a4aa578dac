/*
 * Tests where the panel window goes and how large it is. position_window scores each listed
 * monitor by how the icon's rectangle reads at its scale. It takes the lowest score, or falls back
 * to the current monitor, converts the icon to logical pixels, then moves and resizes the window.
 * Each monitor writes a score line, followed by one placement line. The window is the panel, 680
 * wide, plus a card beside it where the work area allows, 1368 in all; it is clamped into the work
 * area. Failures log one error line and stop.
 */
#include <cmath>
#include <limits>

#include "panel/placement.h"
#include "panel_fixture.h"

namespace orvane::panel::test {
namespace {

using shell::LogicalPosition;
using shell::LogicalSize;
using shell::Monitor;
using shell::PhysicalPosition;
using shell::PhysicalSize;
using ::testing::ElementsAre;

// Arguments are the monitor's physical position and size, its scale, then the work area's position
// and size as the Monitor stores them.
Monitor monitor(int32_t x, int32_t y, uint32_t w, uint32_t h, double scale, int32_t wx, int32_t wy, uint32_t ww,
                uint32_t wh) {
  Monitor m;
  m.name = "M";
  m.position = {x, y};
  m.size = {w, h};
  m.scale_factor = scale;
  m.work_area.position = {wx, wy};
  m.work_area.size = {ww, wh};
  return m;
}

// The laptop of the worked example: 3024x1964 at scale 2, menu bar of 74.
Monitor laptop() { return monitor(0, 0, 3024, 1964, 2, 0, 74, 3024, 1890); }

// The rectangle may be given in physical or logical units; px and py set the click point and
// default to 0.
shell::TrayIconEvent click_at(shell::Position position, shell::Size size, double px = 0, double py = 0) {
  shell::TrayIconEvent event;
  event.id = "orvane-tray";
  event.position = {px, py};
  event.rect = {position, size};
  return event;
}

shell::TrayIconEvent physical_click(int32_t x, int32_t y, uint32_t w, uint32_t h) {
  return click_at(PhysicalPosition{x, y}, PhysicalSize{w, h});
}

// current is what the fake reports as the window's own monitor, used when the list is empty.
struct PlacementCase {
  std::string name;
  std::vector<Monitor> monitors;
  std::optional<Monitor> current;
  shell::TrayIconEvent click;
  std::string expected_position;
  std::string expected_size;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PanelPlacement : public PanelFixture, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PanelPlacement, MovesAndSizesTheWindow) {
  const auto& c = GetParam();
  window().monitors = c.monitors;
  window().current = c.current;
  position_window(window(), c.click);
  // Exactly two calls, position then size, with nothing before or after.
  EXPECT_THAT(window().calls, ElementsAre(c.expected_position, c.expected_size));
}

// In the narrow work area at x 50, 1000 wide, the icon at 600 has its middle at 617, and 617 − 340
// puts the panel at 277. At 1000 the middle is 1017, and 677 would end at 1357, past 1050, so x
// clamps to 1050 − 680 = 370. At scale 2.5 the work area is 1093.2 wide, too narrow for the card:
// 1093.2 − 680 = 413.2 floors to 413, and the height 614.4 − 24 floors to 590. Ties keep the first
// listed monitor.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelPlacement,
    ::testing::Values(PlacementCase{"IconAtRightOfRetinaLaptop",
                                    {laptop()},
                                    {},
                                    physical_click(2800, 0, 68, 48),
                                    "set_position(144,74)",
                                    "set_size(1368x945)"},
                      PlacementCase{"IconNearLeftEdgeClampsToZero",
                                    {laptop()},
                                    {},
                                    physical_click(400, 0, 68, 48),
                                    "set_position(0,74)",
                                    "set_size(1368x945)"},
                      PlacementCase{"LogicalRectIsTakenUnchanged",
                                    {laptop()},
                                    {},
                                    click_at(LogicalPosition{1400, 0}, LogicalSize{34, 24}),
                                    "set_position(144,74)",
                                    "set_size(1368x945)"},
                      // Both monitors contain x = 1512 and share the top edge: the first wins.
                      PlacementCase{"TieKeepsFirstMonitor",
                                    {laptop(), monitor(1512, 0, 3024, 1964, 2, 1512, 50, 3024, 1900)},
                                    {},
                                    physical_click(3024, 0, 68, 48),
                                    "set_position(144,74)",
                                    "set_size(1368x945)"},
                      PlacementCase{"TieKeepsFirstMonitorOtherOrder",
                                    {monitor(1512, 0, 3024, 1964, 2, 1512, 50, 3024, 1900), laptop()},
                                    {},
                                    physical_click(3024, 0, 68, 48),
                                    "set_position(1512,50)",
                                    "set_size(1368x950)"},
                      // The same 68 physical pixels read as 68, 34 and 17 logical.
                      PlacementCase{"IconReadAs34WideWins",
                                    {monitor(0, 0, 4000, 2000, 1, 0, 10, 4000, 1990),
                                     monitor(0, 0, 4000, 2000, 2, 0, 20, 4000, 1980),
                                     monitor(0, 0, 4000, 2000, 4, 0, 30, 4000, 1970)},
                                    {},
                                    physical_click(100, 0, 68, 48),
                                    "set_position(0,24)",
                                    "set_size(1368x986)"},
                      PlacementCase{"NaNScoreNeverWins",
                                    {monitor(0, 0, 3024, 1964, std::nan(""), 0, 0, 3024, 1964), laptop()},
                                    {},
                                    physical_click(2800, 0, 68, 48),
                                    "set_position(144,74)",
                                    "set_size(1368x945)"},
                      // Tray at the bottom: no room below, so the panel sits above the icon.
                      PlacementCase{"BottomTrayOpensAboveClampedToWorkArea",
                                    {monitor(0, 0, 1920, 1080, 1, 0, 0, 1920, 1040)},
                                    {},
                                    physical_click(1800, 1045, 34, 30),
                                    "set_position(552,520)",
                                    "set_size(1368x520)"},
                      PlacementCase{"TooLittleRoomBelowOpensAbove",
                                    {monitor(0, 0, 1920, 1080, 1, 0, 0, 1920, 1040)},
                                    {},
                                    physical_click(1800, 600, 34, 24),
                                    "set_position(552,80)",
                                    "set_size(1368x960)"},
                      // Lower than the least height: the window takes the work area's height.
                      PlacementCase{"ShortWorkAreaGivesItsWholeHeight",
                                    {monitor(0, 0, 1920, 500, 1, 0, 74, 1920, 400)},
                                    {},
                                    physical_click(1800, 0, 34, 24),
                                    "set_position(552,74)",
                                    "set_size(1368x400)"},
                      PlacementCase{"ShortWorkAreaAtScaleTwo",
                                    {monitor(0, 0, 2560, 900, 2, 0, 20, 2560, 860)},
                                    {},
                                    physical_click(2400, 0, 68, 40),
                                    "set_position(0,20)",
                                    "set_size(1280x430)"},
                      // 1280 logical pixels: too narrow for the widest window, wide enough
                      // for a card beside the panel; the window fills the work area's width.
                      PlacementCase{"ScaleTwoOn2560x1440",
                                    {monitor(0, 0, 2560, 1440, 2, 0, 0, 2560, 1440)},
                                    {},
                                    physical_click(2400, 0, 68, 48),
                                    "set_position(0,24)",
                                    "set_size(1280x696)"},
                      PlacementCase{"ScaleTwoWithPanelBeside",
                                    {monitor(0, 0, 1920, 1080, 1, 0, 0, 1920, 1080),
                                     monitor(1920, 0, 2560, 1440, 2, 1920, 30, 2560, 1380)},
                                    {},
                                    physical_click(4300, 0, 68, 60),
                                    "set_position(1920,30)",
                                    "set_size(1280x690)"},
                      // No room for a card: the panel alone, its middle under the icon.
                      PlacementCase{"NarrowWorkAreaShowsThePanelAlone",
                                    {monitor(0, 0, 1100, 900, 1, 50, 30, 1000, 870)},
                                    {},
                                    physical_click(600, 0, 34, 24),
                                    "set_position(277,30)",
                                    "set_size(680x870)"},
                      PlacementCase{"NarrowWorkAreaKeepsThePanelInside",
                                    {monitor(0, 0, 1100, 900, 1, 50, 30, 1000, 870)},
                                    {},
                                    physical_click(1000, 0, 34, 24),
                                    "set_position(370,30)",
                                    "set_size(680x870)"},
                      PlacementCase{"FractionalWidthRoundsDown",
                                    {monitor(0, 0, 2733, 1536, 2.5, 0, 0, 2733, 1536)},
                                    {},
                                    physical_click(2600, 0, 85, 60),
                                    "set_position(413,24)",
                                    "set_size(680x590)"},
                      PlacementCase{"NarrowerThanThePanelFillsTheWorkArea",
                                    {monitor(0, 0, 1280, 720, 2, 0, 0, 1280, 720)},
                                    {},
                                    physical_click(1200, 0, 68, 48),
                                    "set_position(0,0)",
                                    "set_size(640x360)"},
                      PlacementCase{"EmptyListUsesCurrentMonitor",
                                    {},
                                    laptop(),
                                    physical_click(2800, 0, 68, 48),
                                    "set_position(144,74)",
                                    "set_size(1368x945)"}),
    [](const auto& info) { return info.param.name; });

// Whatever the monitor, the work area and the icon, the window lies wholly
// inside the work area and is no taller than it.
// The global shortcut places the panel at the pointer: its middle under the
// pointer wherever the work area allows, at every scale.
struct PointerCase {
  std::string name;
  // Its work area is the whole monitor in every case here.
  Monitor monitor;
  double pointer_x;  // physical
  std::string expected_position;
  std::string expected_size;
};
void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }

class PanelAtPointer : public PanelFixture, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PanelAtPointer, ThePanelsMiddleGoesUnderThePointer) {
  const auto& c = GetParam();
  window().monitors = {c.monitor};
  // As the desktop keys make it: a 34 logical pixel box around the pointer.
  const double s = c.monitor.scale_factor;
  // At scale 2 with the pointer at 600, this makes a 68-pixel physical box at (566, 800) with the
  // click point at (600, 834). That reads as 34 logical at (283, 400), so the window starts at y
  // 434, the box's bottom.
  auto click =
      click_at(PhysicalPosition{static_cast<int32_t>(c.pointer_x - 17 * s), static_cast<int32_t>(400 * s)},
               PhysicalSize{static_cast<uint32_t>(34 * s), static_cast<uint32_t>(34 * s)}, c.pointer_x, 417 * s);
  // kAtPointerClickId as the id selects placement at the pointer instead of under a tray icon.
  click.id = std::string(kAtPointerClickId);
  position_window(window(), click);
  EXPECT_THAT(window().calls, ElementsAre(c.expected_position, c.expected_size));
}

// full_hd is 1920x1080 logical at scale 1 and 960x540 at scale 2; wide_at_2 reads as 1920x1080.
Monitor full_hd(double scale) { return monitor(0, 0, 1920, 1080, scale, 0, 0, 1920, 1080); }
Monitor wide_at_2() { return monitor(0, 0, 3840, 2160, 2, 0, 0, 3840, 2160); }

// The panel sits at the window's right end, so its middle lies 340 left of that end: for the
// pointer at logical 1200, 1200 + 340 − 1368 = 172. At logical 300 a full window would need x
// −728, so the panel is shown alone at 300 − 340 = −40, clamped to 0. At 700 the panel spans 360
// to 1040 and the window ends there. On 960x540, the pointer at 950 clamps to 960 − 680 = 280, and
// the height is the whole 540.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelAtPointer,
    ::testing::Values(
        // 1920 logical pixels wide at scale 2: the pointer at logical 300 gets
        // the panel under it, not 1028 pixels from the window's left edge.
        PointerCase{"Scale2WidePointerLeft", wide_at_2(), 600, "set_position(0,434)", "set_size(680x646)"},
        PointerCase{"Scale2WidePointerMiddle", wide_at_2(), 2400, "set_position(172,434)", "set_size(1368x646)"},
        PointerCase{"Scale2SmallScreenPointerLeft", full_hd(2), 600, "set_position(0,0)", "set_size(680x540)"},
        PointerCase{"Scale2SmallScreenPointerRight", full_hd(2), 1900, "set_position(280,0)", "set_size(680x540)"},
        PointerCase{"Scale1PointerLeft", full_hd(1), 300, "set_position(0,434)", "set_size(680x646)"},
        // Too little room left of the panel for the card: the window ends at
        // the panel's right edge, and the card stays hidden.
        PointerCase{"Scale1PointerNearLeft", full_hd(1), 700, "set_position(0,434)", "set_size(1040x646)"},
        PointerCase{"Scale1PointerMiddle", full_hd(1), 1200, "set_position(172,434)", "set_size(1368x646)"},
        // Near the right edge, as under a tray icon: clamped into the work area.
        PointerCase{"Scale1PointerRight", full_hd(1), 1800, "set_position(552,434)", "set_size(1368x646)"}),
    [](const auto& info) { return info.param.name; });

// Sweeps 7 scales, 7 screen sizes, a bar above or below and 5 icon positions, 490 placements in
// all. It calls place_under_tray directly, without the fake window or the log.
TEST(PanelPlacementFit, WindowStaysInsideTheWorkArea) {
  const double scales[] = {1, 1.25, 1.5, 1.75, 2, 2.5, 3};
  const std::pair<uint32_t, uint32_t> sizes[] = {{3840, 2160}, {2560, 1440}, {1920, 1080}, {1366, 768},
                                                 {1280, 720},  {1024, 600},  {800, 480}};
  const double icon_fractions[] = {0, 0.1, 0.5, 0.9, 1};
  for (const double scale : scales) {
    for (const auto& [w, h] : sizes) {
      for (const bool bottom_bar : {false, true}) {
        // The bar is 30 logical pixels tall, stored as 30 × scale physical pixels; wy is the
        // unscaled 30, and the checks below use that same 30.
        const uint32_t bar = static_cast<uint32_t>(30 * scale);
        const int32_t wy = bottom_bar ? 0 : static_cast<int32_t>(30);
        const Monitor m = monitor(100, 0, w, h, scale, 100, wy, w, h - bar);
        for (const double f : icon_fractions) {
          // The icon is given in logical pixels, from the work area's left edge at fraction 0 to
          // 34 short of its right edge at fraction 1, either at the top or on the bottom bar's top
          // edge.
          const LogicalRect icon{100 + f * (w / scale - 34), bottom_bar ? (h - bar) / scale : 0, 34, 24};
          const Placement p = place_under_tray(m, icon);
          const double work_width = w / scale;
          const double work_height = (h - bar) / scale;
          SCOPED_TRACE(::testing::Message() << "scale " << scale << ", " << w << "x" << h
                                            << (bottom_bar ? ", bar below" : ", bar above") << ", icon at " << f);
          EXPECT_GE(p.x, 100);
          // The 1e-9 allowances absorb rounding from the divisions by scale.
          EXPECT_LE(p.x + p.width, 100 + work_width + 1e-9);
          EXPECT_GE(p.y, wy);
          EXPECT_LE(p.y + p.height, wy + work_height + 1e-9);
          EXPECT_LE(p.height, work_height + 1e-9);
          // Less 1 because heights are floored: a work area 614.4 high can give 614.
          EXPECT_GT(p.height, std::min(PANEL_MIN_HEIGHT, work_height) - 1);  // floored
          // The card is offered exactly where it fits beside the panel.
          EXPECT_EQ(p.width >= PANEL_WINDOW_WITH_CARD_MIN_WIDTH, work_width >= PANEL_WINDOW_WITH_CARD_MIN_WIDTH);
          // The width is never below the panel's, or below the work area's floored width when that
          // is narrower.
          EXPECT_GE(p.width, std::min(PANEL_WIDTH, std::floor(work_width)));
        }
      }
    }
  }
}

TEST_F(PanelPlacement, WorkedExampleLogsScoreAndTarget) {
  window().monitors = std::vector<Monitor>{laptop()};
  // The click point is logged rounded to (2817,-1); the icon reads as 34x24 at scale 2 and scores
  // 0.
  position_window(window(), click_at(PhysicalPosition{2800, 0}, PhysicalSize{68, 48}, 2816.5, -0.5));
  EXPECT_THAT(log_lines(), ElementsAre("monitor_score scale=2 tray_logical=(1400.0,0.0 34x24) "
                                       "monitor_pos=(0,0) monitor_logical_width=1512.0 score=0.0",
                                       "position_window click=(2817,-1) scale=2 "
                                       "tray_logical=(1400.0,0.0 34x24) work_area=(0,74 3024x1890) "
                                       "target=(144.0,74.0) win_size=(1368x945)"));
}

// The 68-pixel physical icon reads as 68 logical at scale 1 and 17 at scale 4. Each score is ten
// times its distance from 34: 10 × 34 = 340 and 10 × 17 = 170.
TEST_F(PanelPlacement, WidthMismatchWeighsTenPerLogicalPixel) {
  window().monitors = std::vector<Monitor>{monitor(0, 0, 4000, 2000, 1, 0, 0, 4000, 2000),
                                           monitor(0, 0, 4000, 2000, 4, 0, 0, 4000, 2000)};
  position_window(window(), physical_click(100, 0, 68, 48));
  const auto lines = log_lines();
  // Two score lines and one placement line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], ::testing::EndsWith("score=340.0"));
  EXPECT_THAT(lines[1], ::testing::EndsWith("score=170.0"));
}

// With an empty list, the current monitor is used without scoring.
TEST_F(PanelPlacement, EmptyListWithCurrentMonitorWritesNoScoreLine) {
  window().current = std::optional<Monitor>{laptop()};
  position_window(window(), physical_click(2800, 0, 68, 48));
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("position_window click="));
}

TEST_F(PanelPlacement, NoMonitorAtAllLeavesWindowWhereItWas) {
  // The fake here has neither a monitor list nor a current monitor.
  position_window(window(), physical_click(2800, 0, 68, 48));
  EXPECT_THAT(log_lines(), ElementsAre("position_window monitor not found"));
  EXPECT_TRUE(window().calls.empty());
}

TEST_F(PanelPlacement, AllScoresNaNFallsBackToCurrentMonitor) {
  window().monitors = std::vector<Monitor>{laptop()};
  window().current = std::optional<Monitor>{monitor(0, 0, 1920, 1080, 1, 0, 0, 1920, 1080)};
  // A NaN icon x makes the laptop's only score NaN, which never wins, so the current monitor is
  // taken.
  position_window(window(), click_at(LogicalPosition{std::nan(""), 0}, LogicalSize{34, 24}));
  // The current monitor is chosen, but a NaN icon cannot be placed: the
  // window stays where it was.
  EXPECT_TRUE(window().calls.empty());
  EXPECT_THAT(log_lines().back(), ::testing::StartsWith("position_window error=cannot place the window:"));
}

TEST_F(PanelPlacement, UnusableScaleOnCurrentMonitorDoesNotMoveWindow) {
  // A scale of 0 cannot convert the icon, so placement fails with an error line instead of a move.
  window().current = std::optional<Monitor>{monitor(0, 0, 1920, 1080, 0, 0, 0, 1920, 1080)};
  position_window(window(), physical_click(100, 0, 34, 24));
  EXPECT_TRUE(window().calls.empty());
  EXPECT_THAT(log_lines().back(), ::testing::StartsWith("position_window error=cannot place the window:"));
}

// break_it breaks one fake call; the expected calls and the log line count show where
// position_window stopped.
struct ShellFailure {
  std::string name;
  std::function<void(FakeWindow&)> break_it;
  std::vector<std::string> expected_calls;
  size_t expected_log_lines;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ShellFailure& c, std::ostream* os) { *os << c.name; }

class PanelPlacementFailure : public PanelFixture, public ::testing::WithParamInterface<ShellFailure> {};

TEST_P(PanelPlacementFailure, LogsOneErrorLineAndStops) {
  window().monitors = std::vector<Monitor>{laptop()};
  GetParam().break_it(window());
  position_window(window(), physical_click(2800, 0, 68, 48));
  EXPECT_EQ(log_lines().back(), "position_window error=boom");
  EXPECT_EQ(window().calls, GetParam().expected_calls);
  EXPECT_EQ(log_lines().size(), GetParam().expected_log_lines);
}

// When the list fails, only the error is logged. The current monitor is still asked after a best
// monitor is found, so its failure follows the score line. A failed move leaves set_size uncalled,
// and a failed resize comes after the move. Both of these log the score, placement and error
// lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelPlacementFailure,
    ::testing::Values(ShellFailure{"MonitorsCannotBeListed",
                                   [](FakeWindow& w) { w.monitors = std::unexpected(std::string("boom")); },
                                   {},
                                   1},
                      ShellFailure{"CurrentMonitorUnknownEvenWithBestMonitor",
                                   [](FakeWindow& w) { w.current = std::unexpected(std::string("boom")); },
                                   {},
                                   2},
                      ShellFailure{"MoveFailsSoSizeIsLeft",
                                   [](FakeWindow& w) { w.position_result = fail("boom"); },
                                   {"set_position(144,74)"},
                                   3},
                      ShellFailure{"ResizeFailsAfterMove",
                                   [](FakeWindow& w) { w.size_result = fail("boom"); },
                                   {"set_position(144,74)", "set_size(1368x945)"},
                                   3}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::panel::test
