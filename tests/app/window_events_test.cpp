/*
 * Tests on_window_event and on_window_event_at, which react to close requests and focus changes. A
 * close request is prevented and hides the main window. Focus loss on the main window hides it
 * only after a grace period since it was shown. Both update the shared panel state: its visible
 * flag, its show stamp and its hiding-click tracker. That state comes from the_panel() and
 * outlives each test, so PanelProbe resets it in SetUp and TearDown and sets it per case.
 */
#include "app/window_events.h"

#include <gtest/gtest.h>

#include "panel/panel.h"
#include "panel/test_support.h"
#include "support/fake_shell.h"

namespace orvane::app {
namespace {

using shell::WindowEvent;

// main is the window the app treats as the panel and other is any further window. Each test starts
// with the panel visible and a show stamp of 0.
class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    main = std::make_shared<test_support::FakeWindow>("main");
    other = std::make_shared<test_support::FakeWindow>("other");
    app.window = main;
    app.other_windows = {other};
    panel::test_support::PanelProbe::reset();
    panel::test_support::PanelProbe::set(true, 0);
  }
  void TearDown() override { panel::test_support::PanelProbe::reset(); }

  // A focus change that lost focus. Each test picks which window it happens to.
  static WindowEvent focus_lost() { return {.kind = WindowEvent::Kind::Focused, .focused = false}; }

  test_support::FakeApp app;
  std::shared_ptr<test_support::FakeWindow> main;
  std::shared_ptr<test_support::FakeWindow> other;
};

TEST_F(WindowEvents, CloseIsPreventedAndHidesTheMainWindowEveryTime) {
  // Runs twice to show that every close request is prevented and hides, not only the first.
  for (int i = 0; i < 2; ++i) {
    bool prevented = false;
    panel::test_support::PanelProbe::set(true, 123);
    // The close is asked of other, but the hide goes to main.
    on_window_event(app, *other,
                    {.kind = WindowEvent::Kind::CloseRequested, .prevent_close = [&] { prevented = true; }});
    EXPECT_TRUE(prevented);
    EXPECT_FALSE(panel::the_panel().visible());
    // Hiding clears the show stamp back to 0.
    EXPECT_EQ(panel::the_panel().shown_at_ms(), 0u);
  }
  EXPECT_EQ(std::count(main->calls.begin(), main->calls.end(), "hide"), 2);
  EXPECT_TRUE(other->calls.empty()) << "a close hides the panel, not the window it was asked of";
}

TEST_F(WindowEvents, CloseWithoutAMainWindowStillResetsTheFlags) {
  // With no main window there is nothing to hide, but the visible flag and the show stamp are
  // still cleared.
  app.window = nullptr;
  app.other_windows = {other};
  panel::test_support::PanelProbe::set(true, 5);
  on_window_event(app, *other, {.kind = WindowEvent::Kind::CloseRequested, .prevent_close = [] {}});
  EXPECT_FALSE(panel::the_panel().visible());
  EXPECT_EQ(panel::the_panel().shown_at_ms(), 0u);
}

// One row of the grace-period table.
struct GraceCase {
  int64_t shown_ms_ago;  // < 0: LAST_WINDOW_SHOWN_AT_MS is 0
  bool hides;
};

void PrintTo(const GraceCase& c, std::ostream* os) { *os << "shown " << c.shown_ms_ago << " ms ago"; }

class FocusLoss : public WindowEvents, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(FocusLoss, RespectsTheShowGracePeriod) {
  const auto [ago, hides] = GetParam();
  const uint64_t now = 1'700'000'000'000;
  // For example, ago 99 gives shown = now − 99, and a negative ago gives a stamp of 0.
  const uint64_t shown = ago < 0 ? 0 : now - static_cast<uint64_t>(ago);
  panel::test_support::PanelProbe::set(true, shown);
  on_window_event_at(app, *main, focus_lost(), now);
  EXPECT_EQ(!main->calls.empty(), hides);
  EXPECT_EQ(panel::the_panel().visible(), !hides);
  // A hide clears the stamp. Otherwise the stamp is left unchanged.
  EXPECT_EQ(panel::the_panel().shown_at_ms(), hides ? 0 : shown);
}

// The rows place the boundary at 100 ms: 99 ms keeps the panel, 100 ms hides it. A stamp of 0
// counts as never shown and always hides.
INSTANTIATE_TEST_SUITE_P(Table, FocusLoss,
                         ::testing::Values(GraceCase{0, false}, GraceCase{99, false}, GraceCase{100, true},
                                           GraceCase{5000, true}, GraceCase{-1, true}),
                         [](const auto& info) {
                           const int64_t ago = info.param.shown_ms_ago;
                           return ago < 0 ? std::string("never_shown") : "shown_" + std::to_string(ago) + "ms_ago";
                         });

TEST_F(WindowEvents, AShowStampInTheFutureCountsAsNoTimePassed) {
  // A clock reading before the epoch is 0, so it is "before" any show.
  panel::test_support::PanelProbe::set(true, 1'000);
  // The stamp of 1000 lies after now = 0. The elapsed time counts as zero, which is inside the
  // grace period, so nothing is hidden.
  on_window_event_at(app, *main, focus_lost(), 0);
  EXPECT_TRUE(main->calls.empty());
  EXPECT_TRUE(panel::the_panel().visible());
}

// The panel was shown 5000 ms ago, so focus loss hides it. Without a press on the tray icon, an
// activation 200 ms later is not absorbed.
TEST_F(WindowEvents, FocusLossAloneAbsorbsNoTrayActivation) {
  const uint64_t now = 1'700'000'000'000;
  panel::test_support::PanelProbe::set(true, now - 5000);
  on_window_event_at(app, *main, focus_lost(), now);
  EXPECT_FALSE(panel::the_panel().visible());
  EXPECT_FALSE(panel::the_panel().hiding_click().absorbs_activation(now + 200));
}

TEST_F(WindowEvents, FocusLossCausedByAPressOnTheIconAbsorbsTheActivationFollowingIt) {
  const uint64_t now = 1'700'000'000'000;
  // Registers the tray icon's rect. The later press at (1517, 12) is the one this test treats as
  // on the icon.
  panel::the_panel().hiding_click().note_tray_icon({1500, 0, 34, 24});
  panel::test_support::PanelProbe::set(true, now - 5000);
  on_window_event_at(app, *main, focus_lost(), now);
  // The press comes 3 ms after the focus loss hid the panel, so the activation it causes at now +
  // 200 is absorbed.
  panel::the_panel().hiding_click().press_while_hidden(1517, 12, now + 3);
  EXPECT_TRUE(panel::the_panel().hiding_click().absorbs_activation(now + 200));
}

TEST_F(WindowEvents, FocusLossOfTheHiddenPanelLeavesThePressThatHidItInCharge) {
  // The press on the icon hid the panel; hiding it moved the focus away.
  const uint64_t now = 1'700'000'000'000;
  panel::the_panel().hiding_click().note_tray_icon({1500, 0, 34, 24});
  panel::the_panel().hiding_click().press_hid_panel(1517, 12, now);
  // The panel is already hidden, so this focus loss must not replace what the earlier press
  // recorded.
  panel::test_support::PanelProbe::set(false, 0);
  on_window_event_at(app, *main, focus_lost(), now + 10);
  EXPECT_TRUE(panel::the_panel().hiding_click().absorbs_activation(now + 500));
  panel::the_panel().hiding_click().press_hid_panel(1517, 12, now);
  on_window_event_at(app, *main, focus_lost(), now + 10);
  // The same sequence, but the activation comes at now + 5000, which is too late to be absorbed.
  EXPECT_FALSE(panel::the_panel().hiding_click().absorbs_activation(now + 5000))
      << "a press held for seconds starts no hide-and-show of its own";
}

TEST_F(WindowEvents, FocusGainAndOtherWindowsChangeNothing) {
  panel::test_support::PanelProbe::set(true, 0);
  // A focus gain, a loss on another window and an unrelated event kind leave main untouched and
  // the panel visible.
  on_window_event(app, *main, {.kind = WindowEvent::Kind::Focused, .focused = true});
  on_window_event(app, *other, focus_lost());
  on_window_event(app, *main, {.kind = WindowEvent::Kind::Other});
  EXPECT_TRUE(main->calls.empty());
  EXPECT_TRUE(panel::the_panel().visible());
}

}  // namespace
}  // namespace orvane::app
