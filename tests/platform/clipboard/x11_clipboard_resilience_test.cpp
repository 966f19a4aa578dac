// Owners that never answer and connections that break must cost one failed
// read, never a hung service.
#include <gtest/gtest.h>

#include <thread>

#include "support/clipboard_fixture.h"
#include "support/test_owner.h"

namespace orvane::test_support {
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

// Asks for UTF8_STRING, takes the first INCR piece and then vanishes (its
// connection closes), the way a crashing application would.
orvane::Status abandon_incremental_transfer() {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return fail("cannot open the display");
  Display* d = display.get();
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, window, PropertyChangeMask);
  const Atom property = XInternAtom(d, "ABANDONED", False);
  XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False), property, window,
                    CurrentTime);
  XFlush(d);
  const auto next_event = [&](int type) -> bool {
    const auto deadline = deadline_in(std::chrono::seconds(10));
    for (;;) {
      while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == type && (type != PropertyNotify || event.xproperty.state == PropertyNewValue)) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  if (!next_event(SelectionNotify)) return fail("hung: no answer to the conversion");
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, window, property, 0, 1, True, AnyPropertyType, &type, &format, &items, &after, &data);
  if (data) XFree(data);
  if (type != XInternAtom(d, "INCR", False)) return fail("the answer did not come in INCR pieces");
  if (!next_event(PropertyNotify)) return fail("hung: the first piece never came");
  return {};  // the display closes here, mid-transfer
}

// A requestor that dies halfway through an INCR transfer leaves it dangling;
// everyone else must still be served, large transfers included.
TEST_F(X11ClipboardResilience, RequestorVanishingMidTransferHarmsNoOne) {
  const std::string text(20u << 20, 'z');
  ASSERT_TRUE(clipboard_->set_text(text));
  const auto abandoned = abandon_incremental_transfer();
  ASSERT_TRUE(abandoned) << abandoned.error();

  EXPECT_NE(xclip_read("TARGETS", deadline_in(kXclipDeadline)).value_or("").find("UTF8_STRING"), std::string::npos);
  const auto again = xclip_read("UTF8_STRING", deadline_in(kXclipDeadline));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->size(), text.size());
  ASSERT_TRUE(clipboard_->set_text("next"));
  EXPECT_EQ(xclip_read("UTF8_STRING", deadline_in(kXclipDeadline)).value_or("<error>"), "next");
}

}  // namespace
}  // namespace orvane::test_support
