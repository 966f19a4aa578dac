// Entry point of the tests that need a Wayland compositor: one private
// headless sway for the binary, WAYLAND_DISPLAY pointed at it, every child
// killed by pid at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "support/child_process.h"
#include "support/sway_compositor.h"

namespace {

class SwayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto sway = orvane::test_support::SwayCompositor::start();
    ASSERT_TRUE(sway) << sway.error();
    sway_ = std::move(*sway);
    ::setenv("WAYLAND_DISPLAY", sway_->socket().c_str(), 1);
  }
  void TearDown() override {
    orvane::test_support::kill_stray_children();
    sway_.reset();
  }

 private:
  std::unique_ptr<orvane::test_support::SwayCompositor> sway_;
};

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new SwayEnvironment);
  const int result = RUN_ALL_TESTS();
  orvane::test_support::kill_stray_children();
  return result;
}
