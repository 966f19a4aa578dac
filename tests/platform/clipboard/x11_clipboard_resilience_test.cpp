// Owners that never answer and connections that break must cost one failed
// read, never a hung service.
#include <gtest/gtest.h>

#include <thread>

#include "support/clipboard_fixture.h"
#include "support/test_owner.h"

namespace orvane::testing {
namespace {

constexpr auto kXclipDeadline = std::chrono::seconds(20);

class X11ClipboardResilience : public ClipboardFixture {};

TEST_F(X11ClipboardResilience, SilentOwnerFailsTheReadAndLaterReadsWork) {
  auto silent = TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", "never sent"}}}, TestOwner::Mode::Silent);
  ASSERT_TRUE(silent) << silent.error();

  const auto text = clipboard_->get_text();
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().find("did not answer"), std::string::npos) << text.error();
  EXPECT_FALSE(clipboard_->get_image());

  auto owner = xclip_holds("after the silent one");
  ASSERT_TRUE(owner);
  EXPECT_EQ(clipboard_->get_text().value_or("<error>"), "after the silent one");

  ASSERT_TRUE(clipboard_->set_text("ours"));
  EXPECT_EQ(xclip_read("UTF8_STRING", deadline_in(kXclipDeadline)).value_or("<error>"), "ours");
}

// The server closing our connection (here on request of another client) must
// not end the process; the next request opens a new connection.
TEST_F(X11ClipboardResilience, BrokenConnectionIsReopenedOnTheNextRequest) {
  ASSERT_TRUE(clipboard_->set_text("before"));
  const Window ours = probe_->owner();
  ASSERT_NE(ours, static_cast<Window>(None));
  probe_->kill_client_of(ours);

  const auto deadline = deadline_in(std::chrono::seconds(10));
  while (probe_->owner() == ours) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: the killed client kept the selection";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Our content went with the old connection.
  EXPECT_FALSE(clipboard_->get_text());

  ASSERT_TRUE(clipboard_->set_text("after"));
  EXPECT_EQ(xclip_read("UTF8_STRING", deadline_in(kXclipDeadline)).value_or("<error>"), "after");
  auto owner = xclip_holds("theirs");
  ASSERT_TRUE(owner);
  EXPECT_EQ(clipboard_->get_text().value_or("<error>"), "theirs");
}

}  // namespace
}  // namespace orvane::testing
