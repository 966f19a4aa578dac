// Keeping the clipboard when its owner quits: the content captured last is
// served again, byte for byte, until someone else copies; skipped content
// is never served; and serving it again is not a new capture.

// Before any X header: Xlib's macros (ButtonPress, Status) break the core's headers.
#include "support/poll_loop.h"

#include <gtest/gtest.h>

#include "image/png.h"
#include "support/clipboard_fixture.h"
#include "support/test_images.h"
#include "support/test_owner.h"

namespace orvane::test_support {
namespace {

using namespace std::chrono_literals;

class X11KeepClipboard : public ClipboardFixture {
 protected:
  // Captures what the owner holds, as the monitor would.
  ::testing::AssertionResult captured() {
    if (poll_until_announced(poller_, *clipboard_, deadline_in(10s)).empty()) {
      return ::testing::AssertionFailure() << "hung: the content was never captured";
    }
    return ::testing::AssertionSuccess();
  }

  // Waits until someone owns CLIPBOARD again after its owner quit.
  ::testing::AssertionResult owned_again() {
    if (auto owned = probe_->wait_for_new_owner(None, deadline_in(5s)); !owned) {
      return ::testing::AssertionFailure() << owned.error();
    }
    return ::testing::AssertionSuccess();
  }

  clipboard::ClipboardPoller poller_;
};

TEST_F(X11KeepClipboard, TextOutlivesItsOwnerUntilTheNextCopy) {
  const std::string text = "kept \xC3\xA9 text";
  auto owner = xclip_holds(text);
  ASSERT_TRUE(owner);
  ASSERT_TRUE(captured());
  owner.reset();  // the application quits

  ASSERT_TRUE(owned_again());
  EXPECT_EQ(xclip_read("UTF8_STRING", deadline_in(20s)).value_or("<error>"), text);
  EXPECT_EQ(xclip_read("STRING", deadline_in(20s)).value_or("<error>"), "kept \xE9 text");
  EXPECT_TRUE(poll_for(poller_, *clipboard_, 1500ms).empty()) << "our own serving was captured as new";

  auto next = xclip_holds("next copy");
  ASSERT_TRUE(next);
  EXPECT_EQ(xclip_read("UTF8_STRING", deadline_in(20s)).value_or("<error>"), "next copy");
}

TEST_F(X11KeepClipboard, AnImageOutlivesItsOwnerAsPng) {
  const auto image = make_test_image(33, 17);
  auto owner = TestOwner::start({{"image/png", {"image/png", png_bytes(image)}}});
  ASSERT_TRUE(owner) << owner.error();
  ASSERT_TRUE(captured());
  owner->reset();

  ASSERT_TRUE(owned_again());
  const auto served = xclip_read("image/png", deadline_in(20s));
  ASSERT_TRUE(served) << served.error();
  const auto decoded = image::decode_png(std::span(reinterpret_cast<const uint8_t*>(served->data()), served->size()));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, image.width);
  EXPECT_EQ(decoded->pixels, image.pixels);
  EXPECT_TRUE(poll_for(poller_, *clipboard_, 1500ms).empty()) << "our own serving was captured as new";
}

TEST_F(X11KeepClipboard, ASecretIsNotKept) {
  auto before = xclip_holds("captured before");
  ASSERT_TRUE(before);
  ASSERT_TRUE(captured());
  auto owner = TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", "hunter2"}},
                                 {"x-kde-passwordManagerHint", {"x-kde-passwordManagerHint", "secret"}}});
  ASSERT_TRUE(owner) << owner.error();
  EXPECT_TRUE(poll_for(poller_, *clipboard_, 1500ms).empty());
  owner->reset();

  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(probe_->owner(), static_cast<Window>(None)) << "something was served after the password's owner quit";
  EXPECT_FALSE(xclip_read("UTF8_STRING", deadline_in(20s)));
}

}  // namespace
}  // namespace orvane::test_support
