#include <gtest/gtest.h>

#include "platform/linux/tray/sni_icon_rect.h"

namespace orvane::linux_tray {
namespace {

struct RectCase {
  std::string name;
  double px, py;
  MonitorArea monitor;
  shell::PhysicalPosition position;
  shell::PhysicalSize size;
};
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

// 1920x1080 with a 28-high top panel.
MonitorArea top_panel() { return {0, 0, 1920, 1080, 0, 28, 1920, 1052, 1}; }
// 1920x1080 with a 40-high bottom panel.
MonitorArea bottom_panel() { return {0, 0, 1920, 1080, 0, 0, 1920, 1040, 1}; }
// The second monitor of two, at scale 2, with a top panel of 32 logical.
MonitorArea hidpi_right() { return {1920, 0, 1512, 982, 1920, 32, 1512, 950, 2}; }
MonitorArea no_panel() { return {0, 0, 1280, 800, 0, 0, 1280, 800, 1}; }

class LinuxTraySniRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(LinuxTraySniRect, DerivesIconRectangle) {
  const auto& c = GetParam();
  const shell::Rect rect = icon_rect_from_point(c.px, c.py, c.monitor);
  EXPECT_EQ(std::get<shell::PhysicalPosition>(rect.position), c.position);
  EXPECT_EQ(std::get<shell::PhysicalSize>(rect.size), c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxTraySniRect,
    ::testing::Values(
        // The box spans the top panel, so the window opens at the work area.
        RectCase{"TopPanel", 1800, 14, top_panel(), {1783, 0}, {34, 28}},
        // The box spans the bottom panel, so the window opens above it.
        RectCase{"BottomPanel", 1800, 1060, bottom_panel(), {1783, 1040}, {34, 40}},
        RectCase{"NoPanelCentredOnPoint", 640, 400, no_panel(), {623, 383}, {34, 34}},
        RectCase{"NoPanelKeptOnScreenAtTop", 640, 3, no_panel(), {623, 0}, {34, 34}},
        RectCase{"NoPanelKeptOnScreenAtBottom", 640, 799, no_panel(), {623, 766}, {34, 34}},
        // Physical point (6800, 30) is logical (3400, 15), inside the top panel.
        RectCase{"ScaledMonitor", 6800, 30, hidpi_right(), {6766, 0}, {68, 64}},
        RectCase{"UnusableScaleTreatedAsOne", 640, 400, {0, 0, 1280, 800, 0, 0, 1280, 800, 0}, {623, 383}, {34, 34}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::linux_tray
