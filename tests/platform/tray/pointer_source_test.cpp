/*
 * These tests run a PointerSource against a real Xvfb and check which pointer events reach its
 * handler. The fixture shares one X server across the suite and opens a fresh X client connection
 * per test to make windows. xdotool moves and clicks the pointer, and pump_until drives the GLib
 * main context until the expected event shows up. Absence is proved by a later press on the root
 * window: once it arrives, anything sent before it has arrived too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>

#include "platform/linux/tray/pointer_source.h"
#include "test_processes.h"
#include "x_windows.h"

namespace orvane::linux_tray::test {
namespace {

using Kind = shell::PointerEvent::Kind;

class LinuxTrayPointer : public ::testing::Test {
 protected:
  // One Xvfb for the whole suite, at the default 1280x800 geometry, so the root press at (1200,
  // 750) is always on screen.
  static void SetUpTestSuite() { server_ = new XServer(start_xvfb()); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Each test gets its own X client connection for windows; the test stops here if the display
  // cannot be opened.
  void SetUp() override {
    windows_ = std::make_unique<XWindows>(display());
    ASSERT_TRUE(windows_->ok());
  }

  static const std::string& display() { return server_->display; }

  // The source asks is_own_window and scale through lambdas, so own_ is read at each query rather
  // than copied at start. Every event goes into events_. On failure the error is recorded and
  // nullptr returned, which the callers' ASSERT_TRUE catches.
  std::unique_ptr<PointerSource> start_source(double scale = 1) {
    PointerSourceOptions options;
    options.display = display();
    options.is_own_window = [this](unsigned long xid) { return own_.contains(xid); };
    options.scale = [scale] { return scale; };
    auto source = PointerSource::start(std::move(options));
    EXPECT_TRUE(source) << source.error();
    if (!source) return nullptr;
    (*source)->add_handler([this](const shell::PointerEvent& e) { events_.push_back(e); });
    return std::move(*source);
  }

  void move_to(int x, int y) {
    // --sync makes xdotool wait until the pointer is really there, so the click that follows lands
    // at this spot.
    run_command({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}, display());
  }
  void click(int button) { run_command({"xdotool", "click", std::to_string(button)}, display()); }

  // Clicks on the bare root window, which always counts as outside, and
  // waits for that press: everything reported before it has arrived too.
  void sync_with_press_on_root() {
    // Only events after this index are searched, so an earlier root press cannot satisfy the wait.
    const size_t before = events_.size();
    move_to(1200, 750);
    click(1);
    ASSERT_TRUE(pump_until([&] {
      for (size_t i = before; i < events_.size(); ++i) {
        // Matches on x == 1200 in unscaled pixels, which holds because every caller starts its
        // source at scale 1.
        if (events_[i].kind == Kind::ButtonPress && events_[i].x == 1200) return true;
      }
      return false;
    })) << "hung: the press on the root window never arrived";
  }

  std::vector<shell::PointerEvent> presses() const {
    std::vector<shell::PointerEvent> out;
    for (const auto& e : events_) {
      if (e.kind == Kind::ButtonPress) out.push_back(e);
    }
    return out;
  }

  static XServer* server_;
  std::unique_ptr<XWindows> windows_;
  // XIDs that start_source's is_own_window reports as ours.
  std::set<unsigned long> own_;
  std::vector<shell::PointerEvent> events_;
};

XServer* LinuxTrayPointer::server_ = nullptr;

// The window is not in own_, so the press at (150, 160) must come through with exactly those
// coordinates.
TEST_F(LinuxTrayPointer, PressInAnotherApplicationsWindowIsReported) {
  windows_->make(100, 100, 200, 200);
  auto source = start_source();
  ASSERT_TRUE(source);
  move_to(150, 160);
  click(1);
  ASSERT_TRUE(pump_until([&] { return !presses().empty(); })) << "hung: no press reported";
  EXPECT_EQ(presses()[0].x, 150);
  EXPECT_EQ(presses()[0].y, 160);
}

TEST_F(LinuxTrayPointer, PressInOwnWindowIsNotReported) {
  // Both the left and right press over our own window are dropped; the one press left, at x 1200,
  // is the root one.
  own_.insert(windows_->make(100, 100, 200, 200));
  auto source = start_source();
  ASSERT_TRUE(source);
  move_to(150, 150);
  click(1);
  click(3);
  sync_with_press_on_root();
  ASSERT_EQ(presses().size(), 1u);
  EXPECT_EQ(presses()[0].x, 1200);
}

TEST_F(LinuxTrayPointer, PressInOwnClientInsideForeignFrameIsNotReported) {
  // A window manager's frame around our window: the frame is not ours, the
  // client inside it (with WM_STATE) is.
  const unsigned long frame = windows_->make(300, 300, 220, 240);
  // The client sits at (310, 330) to (510, 530) on screen, inside the frame at (300, 300) to (520,
  // 540). (400, 400) is over the client; (305, 305) is over the frame only. A single press in the
  // end means a foreign frame around an own WM_STATE client also counts as ours.
  const unsigned long client = windows_->make(10, 30, 200, 200, frame);
  windows_->set_wm_state(client);
  own_.insert(client);
  auto source = start_source();
  ASSERT_TRUE(source);
  move_to(400, 400);  // over the client
  click(1);
  move_to(305, 305);  // over the frame's border, still our window's frame
  click(1);
  sync_with_press_on_root();
  EXPECT_EQ(presses().size(), 1u);
}

TEST_F(LinuxTrayPointer, ScrollingIsNotAPress) {
  auto source = start_source();
  ASSERT_TRUE(source);
  move_to(600, 600);
  // In X, buttons 4 and 5 are the wheel, so these must not show up as presses.
  click(4);
  click(5);
  sync_with_press_on_root();
  EXPECT_EQ(presses().size(), 1u);
}

TEST_F(LinuxTrayPointer, RelativeMotionIsReportedWithPointerPosition) {
  auto source = start_source();
  ASSERT_TRUE(source);
  move_to(500, 400);
  // From (500, 400), a relative move of (7, 9) lands at (507, 409). The wait is for the last event
  // to be that motion.
  run_command({"xdotool", "mousemove_relative", "--sync", "7", "9"}, display());
  ASSERT_TRUE(pump_until([&] {
    return !events_.empty() && events_.back().kind == Kind::Motion && events_.back().x == 507;
  })) << "hung: no motion reported";
  EXPECT_EQ(events_.back().y, 409);
}

TEST_F(LinuxTrayPointer, MotionsAreWatchedOnlyWhileWanted) {
  auto source = start_source();
  ASSERT_TRUE(source);
  const auto motions = [&] {
    return std::count_if(events_.begin(), events_.end(), [](const auto& e) { return e.kind == Kind::Motion; });
  };
  source->set_motion_wanted(false);
  move_to(500, 400);
  run_command({"xdotool", "mousemove_relative", "--sync", "7", "9"}, display());
  // The press after it proves the motion had its chance to arrive.
  sync_with_press_on_root();
  EXPECT_EQ(motions(), 0) << "a motion was reported while unwanted";
  EXPECT_EQ(presses().size(), 1u) << "presses are watched all the same";

  source->set_motion_wanted(true);
  // sync_with_press_on_root left the pointer at (1200, 750), so it goes back first to make the
  // relative move end at 507 again.
  move_to(500, 400);
  run_command({"xdotool", "mousemove_relative", "--sync", "7", "9"}, display());
  ASSERT_TRUE(pump_until([&] { return motions() > 0; })) << "hung: no motion once wanted again";
  EXPECT_EQ(events_.back().x, 507);
}

TEST_F(LinuxTrayPointer, PositionsAreInLogicalPixels) {
  // At scale 2 the physical (600, 300) is reported as (300, 150).
  auto source = start_source(2);
  ASSERT_TRUE(source);
  move_to(600, 300);
  click(1);
  ASSERT_TRUE(pump_until([&] { return !presses().empty(); })) << "hung: no press reported";
  EXPECT_EQ(presses()[0].x, 300);
  EXPECT_EQ(presses()[0].y, 150);
}

TEST_F(LinuxTrayPointer, RemovedHandlerIsNotCalled) {
  auto source = start_source();
  ASSERT_TRUE(source);
  int removed_calls = 0;
  // An id of 0 is not a valid handle. Removing succeeds once and then reports false, and the
  // removed handler sees no event.
  const uintptr_t id = source->add_handler([&](const auto&) { ++removed_calls; });
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(source->remove_handler(id));
  EXPECT_FALSE(source->remove_handler(id));
  sync_with_press_on_root();
  EXPECT_EQ(removed_calls, 0);
}

TEST_F(LinuxTrayPointer, StopsPromptlyWhenDestroyed) {
  auto source = start_source();
  ASSERT_TRUE(source);
  // Destroying the source runs on another thread, so a stop that never finishes fails after 10 s
  // instead of stalling the run.
  auto stopped = std::async(std::launch::async, [s = std::move(source)]() mutable { s.reset(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "hung: the pointer thread did not stop";
}

TEST_F(LinuxTrayPointer, UnknownDisplayIsAnError) {
  PointerSourceOptions options;
  // No server answers here, and the error must name the display.
  options.display = ":4095";
  const auto source = PointerSource::start(std::move(options));
  ASSERT_FALSE(source);
  EXPECT_NE(source.error().find(":4095"), std::string::npos);
}

TEST(LinuxTrayPointerServerLoss, BrokenConnectionEndsTheSourceQuietly) {
  // A private server, so killing it leaves the suite's shared one alone.
  XServer doomed = start_xvfb("640x480x24");
  PointerSourceOptions options;
  options.display = doomed.display;
  auto source = PointerSource::start(std::move(options));
  ASSERT_TRUE(source) << source.error();
  EXPECT_TRUE((*source)->running());
  // Signal 9 kills Xvfb at once; the source must notice the broken connection by itself and stop
  // running.
  doomed.process->stop(9);
  ASSERT_TRUE(pump_until([&] { return !(*source)->running(); })) << "hung: the source did not notice the lost server";
  source->reset();  // and the process is still here to tell
}

}  // namespace
}  // namespace orvane::linux_tray::test
