// A click on the tray icon with the panel shown: the pointer monitor sees the
// press (outside, as far as it can tell), then the icon reports the
// activation on the release. Whatever the order and the timing, one click on
// the icon leaves the panel hidden; a separate later click shows it.
#include "panel/hiding_click.h"
#include "panel/panel.h"
#include "panel/pointer_monitor.h"
#include "panel_fixture.h"

#include <optional>
#include <utility>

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

class HidingClickFixture : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    window().monitors = std::vector<shell::Monitor>{screen()};
    install_global_click_monitor(app);
  }
  void press(double x, double y) { app->monitor_handlers.at(0)({Kind::ButtonPress, x, y}); }
};

class PanelHidingClick : public HidingClickFixture, public ::testing::WithParamInterface<ClickCase> {};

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

INSTANTIATE_TEST_SUITE_P(Cases, PanelHidingClick,
                         ::testing::Values(ClickCase{"QuickClickOnIcon", 1517, 12, 80, false, false},
                                           ClickCase{"OnIconEdge", 1500, 0, 80, false, false},
                                           ClickCase{"OnIconAtTheLimit", 1517, 12, ACTIVATION_FOLLOW_MS, false, false},
                                           // Only a press on the icon links to the activation, and
                                           // only for ACTIVATION_FOLLOW_MS.
                                           ClickCase{"HeldOnIconPastTheLimit", 1517, 12, ACTIVATION_FOLLOW_MS + 1,
                                                     false, true},
                                           ClickCase{"HeldOnIconFiveSeconds", 1517, 12, 5000, false, true},
                                           ClickCase{"QuickPressOffIcon", 300, 600, 80, false, true},
                                           ClickCase{"PressOffIconThenIconLater", 300, 600, 300, false, true},
                                           ClickCase{"AnotherPressInBetween", 1517, 12, 300, true, true}),
                         [](const auto& info) { return info.param.name; });

// The focus leaving the panel hides it too; what the activation after it does
// depends on whether a press on the icon caused that loss.
struct FocusLossCase {
  std::string name;
  std::optional<std::pair<double, double>> press;  // while hidden, after the loss
  uint64_t press_after_ms;
  uint64_t activation_after_ms;  // from the loss
  bool visible_after;
};
void PrintTo(const FocusLossCase& c, std::ostream* os) { *os << c.name; }

class PanelFocusLossThenActivation : public HidingClickFixture, public ::testing::WithParamInterface<FocusLossCase> {};

TEST_P(PanelFocusLossThenActivation, OnlyAPressOnTheIconIsAbsorbed) {
  const auto& c = GetParam();
  toggle_window(app, icon_activation());
  ASSERT_TRUE(panel().visible());
  clock_ms += 2000;
  const uint64_t lost_at = clock_ms;
  panel().hide(&window());
  panel().hiding_click().hid_panel(clock_ms);
  if (c.press) {
    clock_ms = lost_at + c.press_after_ms;
    press(c.press->first, c.press->second);
  }
  clock_ms = lost_at + c.activation_after_ms;
  toggle_window(app, icon_activation());
  EXPECT_EQ(panel().visible(), c.visible_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelFocusLossThenActivation,
                         ::testing::Values(
                             // Alt+Tab away, then a click on the icon: the panel shows.
                             FocusLossCase{"NoPressQuickActivation", std::nullopt, 0, 100, true},
                             FocusLossCase{"PressOnIconCausedTheLoss", std::pair{1517.0, 12.0}, 5, 90, false},
                             FocusLossCase{"PressOnIconHeldTooLong", std::pair{1517.0, 12.0}, 5,
                                           5 + ACTIVATION_FOLLOW_MS + 1, true},
                             FocusLossCase{"PressElsewhereCausedTheLoss", std::pair{300.0, 600.0}, 5, 90, true},
                             // A press on the icon long after the loss starts a click of its own.
                             FocusLossCase{"LaterDeliberateClickOnIcon", std::pair{1517.0, 12.0},
                                           PRESS_AFTER_FOCUS_LOSS_MS + 1, PRESS_AFTER_FOCUS_LOSS_MS + 80, true}),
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
