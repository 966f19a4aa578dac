// Entry point of the tests that need an X server: one private Xvfb for the
// binary, DISPLAY pointed at it, every child killed by pid at the end.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/child_process.h"
#include "support/xvfb_server.h"

namespace {

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto server = orvane::test_support::XvfbServer::start();
    ASSERT_TRUE(server) << server.error();
    server_ = std::move(*server);
  }
  void TearDown() override {
    server_.reset();
    orvane::test_support::kill_stray_children();
  }

 private:
  std::unique_ptr<orvane::test_support::XvfbServer> server_;
};

}  // namespace

int main(int argc, char** argv) {
  // A child that exits before reading all its input must fail a test, not
  // end the run.
  signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
  const int result = RUN_ALL_TESTS();
  orvane::test_support::kill_stray_children();
  return result;
}
