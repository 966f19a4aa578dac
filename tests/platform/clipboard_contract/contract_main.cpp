// Entry point of the contract tests: one private Xvfb and one private
// headless sway for the binary, DISPLAY and WAYLAND_DISPLAY pointed at them,
// every child killed by pid at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "support/child_process.h"
#include "support/sway_compositor.h"
#include "support/xvfb_server.h"

namespace {

class ServersEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto x = orvane::test_support::XvfbServer::start();
    ASSERT_TRUE(x) << x.error();
    x_ = std::move(*x);
    auto sway = orvane::test_support::SwayCompositor::start();
    ASSERT_TRUE(sway) << sway.error();
    sway_ = std::move(*sway);
    ::setenv("WAYLAND_DISPLAY", sway_->socket().c_str(), 1);
  }
  void TearDown() override {
    orvane::test_support::kill_stray_children();
    sway_.reset();
    x_.reset();
  }

 private:
  std::unique_ptr<orvane::test_support::XvfbServer> x_;
  std::unique_ptr<orvane::test_support::SwayCompositor> sway_;
};

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ServersEnvironment);
  const int result = RUN_ALL_TESTS();
  orvane::test_support::kill_stray_children();
  return result;
}
