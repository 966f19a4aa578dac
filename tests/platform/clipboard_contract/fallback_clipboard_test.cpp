// The Wayland clipboard with X11 standing in while the compositor is gone:
// calls follow whichever path is usable, the serial moves with either, and
// the switch is told both ways.
#include "platform/linux/system_clipboard/fallback_clipboard.h"

#include <gtest/gtest.h>

#include <atomic>

#include "clipboard/fake_clipboard.h"

namespace orvane {
namespace {

using test_support::FakeClipboard;

// Each piece of state the callbacks reach is held by shared_ptr and captured by copy, so the
// lambdas keep it alive inside the clipboard while the test flips or reads it through the
// fixture's own pointer.
struct Fixture {
  std::shared_ptr<FakeClipboard> wayland = std::make_shared<FakeClipboard>();
  std::shared_ptr<FakeClipboard> x11 = std::make_shared<FakeClipboard>();
  std::shared_ptr<std::atomic<bool>> connected = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<int> x11_opened = std::make_shared<int>(0);
  std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
  // The clipboard gets the Wayland fake, a probe that reads `connected`, an opener that counts
  // each call into x11_opened and hands back the X11 fake, and a sink that appends every line it
  // is told.
  FallbackClipboard clipboard{wayland, [c = connected] { return c->load(); },
                              [x = x11, n = x11_opened]() -> Result<std::shared_ptr<clipboard::Clipboard>> {
                                ++*n;
                                return x;
                              },
                              [l = lines](const std::string& line) { l->push_back(line); }};
};

TEST(FallbackClipboard, X11StandsInOnlyWhileWaylandIsGone) {
  Fixture f;
  f.wayland->offer("from wayland");
  f.x11->offer("from x11");
  EXPECT_EQ(f.clipboard.get_text().value_or(""), "from wayland");
  EXPECT_EQ(*f.x11_opened, 0) << "X11 opened while Wayland works";

  // Taken while Wayland is still in use, so the comparison below shows that a copy made through
  // X11 alone moved the serial.
  const uint64_t before = f.clipboard.change_serial();
  f.connected->store(false);
  EXPECT_EQ(f.clipboard.get_text().value_or(""), "from x11");
  ASSERT_TRUE(f.clipboard.set_text("copied meanwhile"));
  EXPECT_EQ(f.x11->text().value_or(""), "copied meanwhile");
  EXPECT_NE(f.clipboard.change_serial(), before) << "an X11 copy must move the serial";

  f.connected->store(true);
  EXPECT_EQ(f.clipboard.get_text().value_or(""), "from wayland");
  // Exactly one open: nothing opened X11 while Wayland worked, and the return to Wayland did not
  // open it again.
  EXPECT_EQ(*f.x11_opened, 1);
  EXPECT_EQ(*f.lines, (std::vector<std::string>{"capturing through X11 while the Wayland clipboard is gone",
                                                "capturing through the Wayland clipboard again"}));
}

TEST(FallbackClipboard, WhatIsKeptGoesToThePathInUseAtItsOwnSerial) {
  Fixture f;
  f.connected->store(false);
  f.x11->offer("kept");
  clipboard::Clipboard::KeptContent kept{std::make_shared<const std::string>("kept"), nullptr};
  // The current serial is passed, so the request is not stale and goes to X11, the path in use
  // while `connected` is false.
  f.clipboard.keep_when_owner_quits(kept, f.clipboard.change_serial());
  ASSERT_TRUE(f.x11->kept());
  EXPECT_EQ(*f.x11->kept()->text, "kept");
  // A serial that has moved on since is not passed on.
  f.clipboard.keep_when_owner_quits(std::nullopt, f.clipboard.change_serial() - 1);
  // Still one: the request with the older serial was dropped, not forwarded, and Wayland received
  // neither request.
  EXPECT_EQ(f.x11->keep_calls(), 1);
  EXPECT_EQ(f.wayland->keep_calls(), 0);
}

}  // namespace
}  // namespace orvane
