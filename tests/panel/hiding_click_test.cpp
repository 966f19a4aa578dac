// A click on the tray icon with the panel shown: the pointer monitor sees the
// press (outside, as far as it can tell), then the icon reports the
// activation on the release. Whatever the order and the timing, one click on
// the icon leaves the panel hidden; a separate later click shows it.
#include "panel/hiding_click.h"
#include "panel/panel.h"
#include "panel/pointer_monitor.h"
#include "panel_fixture.h"

namespace orvane::panel::test {
namespace {

using ::testing::Contains;
using Kind = shell::PointerEvent::Kind;

shell::Monitor screen() {
  shell::Monitor m;
  m.size = {1920, 1080};
  m.scale_factor = 1;
  m.work_area.size = {1920, 1080};
  return m;
}

// The icon at (1500, 0), 34 by 24; its centre is (1517, 12).
shell::TrayIconEvent icon_activation() {
  shell::TrayIconEvent event;
  event.id = "orvane-tray";
  event.position = {1517, 12};
  event.rect = {shell::PhysicalPosition{1500, 0}, shell::PhysicalSize{34, 24}};
  return event;
}

struct ClickCase {
  std::string name;
  double press_x, press_y;    // where the press lands (the icon, or elsewhere)
  uint64_t release_after_ms;  // from the press to the icon's activation
  bool other_press_between;   // a press while hidden, before the activation
  bool visible_after;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class PanelHidingClick : public PanelFixture, public ::testing::WithParamInterface<ClickCase> {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    window().monitors = std::vector<shell::Monitor>{screen()};
    install_global_click_monitor(app);
  }
  void press(double x, double y) { app->monitor_handlers.at(0)({Kind::ButtonPress, x, y}); }
};

TEST_P(PanelHidingClick, OneClickOnTheIconLeavesThePanelHidden) {
  const auto& c = GetParam();
  toggle_window(app, icon_activation());
  ASSERT_TRUE(panel().visible());

  clock_ms += 2000;
  press(c.press_x, c.press_y);
  EXPECT_FALSE(panel().visible()) << "the press hides the panel";
  clock_ms += c.release_after_ms / 2;
  if (c.other_press_between) press(10, 900);
  clock_ms += c.release_after_ms - c.release_after_ms / 2;
  toggle_window(app, icon_activation());

  EXPECT_EQ(panel().visible(), c.visible_after);
  if (!c.visible_after) {
    EXPECT_THAT(log_lines(), Contains("toggle_window: the click's press already hid the panel"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelHidingClick,
    ::testing::Values(ClickCase{"QuickClickOnIcon", 1517, 12, 80, false, false},
                      ClickCase{"HeldLongOnIcon", 1517, 12, 5000, false, false},
                      ClickCase{"OnIconEdge", 1500, 0, 2000, false, false},
                      // The host's window may not lie where the icon was reported.
                      ClickCase{"QuickPressOffIcon", 300, 600, 300, false, false},
                      ClickCase{"PressOffIconAtTheLimit", 300, 600, ACTIVATION_FOLLOW_MS, false, false},
                      ClickCase{"SeparateClickLater", 300, 600, ACTIVATION_FOLLOW_MS + 1, false, true},
                      ClickCase{"AnotherPressInBetween", 1517, 12, 300, true, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(PanelHidingClick, TheLinkIsUsedOnce) {
  toggle_window(app, icon_activation());
  clock_ms += 2000;
  press(1517, 12);
  clock_ms += 50;
  toggle_window(app, icon_activation());
  EXPECT_FALSE(panel().visible());
  clock_ms += 50;
  toggle_window(app, icon_activation());
  EXPECT_TRUE(panel().visible()) << "a second activation is a click of its own";
}

TEST_F(PanelHidingClick, TheToggleCommandIsNoTrayClick) {
  toggle_window(app, icon_activation());
  clock_ms += 2000;
  press(1517, 12);
  toggle_main_window(app);
  EXPECT_TRUE(panel().visible());
  // The show ended the link: a later activation toggles as usual.
  clock_ms += 50;
  toggle_window(app, icon_activation());
  EXPECT_FALSE(panel().visible());
}

TEST_F(PanelHidingClick, PressWithinTheShowGraceHidesNothingAndTheActivationHides) {
  toggle_window(app, icon_activation());
  clock_ms += 20;
  press(1517, 12);
  EXPECT_TRUE(panel().visible());
  clock_ms += 60;
  toggle_window(app, icon_activation());
  EXPECT_FALSE(panel().visible());
}

}  // namespace
}  // namespace orvane::panel::test
