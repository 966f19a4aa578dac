// Clipboard owners that behave badly on purpose: they trickle, ignore,
// withhold, serve NULs or images no one can afford to decode. None of them
// may freeze capture or copy-back, and none may get something stored that
// is not what it held.

// Before any X header: Xlib's macros (ButtonPress, Status) break the core's headers.
#include "support/poll_loop.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/clipboard_fixture.h"
#include "support/png_files.h"
#include "support/test_images.h"
#include "support/test_owner.h"

namespace orvane::test_support {
namespace {

using namespace std::chrono_literals;

class X11HostileOwner : public ClipboardFixture {
 protected:
  // Short enough that the tests do not wait long, far above what a read
  // of a few bytes takes.
  x11_clipboard::X11ClipboardOptions options() override { return {.read_deadline = 2s}; }

  static std::string text(size_t size) { return std::string(size, 't'); }
};

// 16 bytes a second would take a minute for this text; the read ends at its
// deadline however steadily the pieces come.
TEST_F(X11HostileOwner, ATricklingOwnerCannotHoldAReadPastItsDeadline) {
  auto owner = TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", text(1000)}}}, TestOwner::Mode::Trickles);
  ASSERT_TRUE(owner) << owner.error();
  auto read = std::async(std::launch::async, [this] { return clipboard_->get_text(); });
  ASSERT_EQ(read.wait_for(10s), std::future_status::ready) << "hung: the read outlived its deadline";
  const auto got = read.get();
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().find("in time"), std::string::npos) << got.error();
}

class X11CutShort : public X11HostileOwner {
 protected:
  // The default deadline: a write or a new owner must end the read long
  // before it.
  x11_clipboard::X11ClipboardOptions options() override { return {.read_deadline = 30s}; }
};

TEST_F(X11CutShort, AWriteNeverWaitsBehindARead) {
  auto owner = TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", text(1000)}}}, TestOwner::Mode::Trickles);
  ASSERT_TRUE(owner) << owner.error();
  auto read = std::async(std::launch::async, [this] { return clipboard_->get_text(); });
  std::this_thread::sleep_for(300ms);  // the read is under way
  auto write = std::async(std::launch::async, [this] { return clipboard_->set_text("chosen entry"); });
  ASSERT_EQ(write.wait_for(10s), std::future_status::ready) << "hung: the write waited behind the read";
  ASSERT_TRUE(write.get());
  ASSERT_EQ(read.wait_for(10s), std::future_status::ready) << "hung: the read was not cut short";
  EXPECT_FALSE(read.get());
  EXPECT_EQ(xclip_read("UTF8_STRING", deadline_in(20s)).value_or("<error>"), "chosen entry");
}

TEST_F(X11CutShort, ANewOwnerEndsTheReadAtOnce) {
  auto owner = TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", text(1000)}}}, TestOwner::Mode::Trickles);
  ASSERT_TRUE(owner) << owner.error();
  auto read = std::async(std::launch::async, [this] { return clipboard_->get_text(); });
  std::this_thread::sleep_for(300ms);
  auto next = xclip_holds("copied meanwhile");
  ASSERT_TRUE(next);
  ASSERT_EQ(read.wait_for(10s), std::future_status::ready) << "hung: a new owner did not end the read";
  EXPECT_FALSE(read.get());
  EXPECT_EQ(clipboard_->get_text().value_or("<error>"), "copied meanwhile");
}

// The owner answers nothing the first time; the content must still be
// captured once it does, although no new owner came.
TEST_F(X11HostileOwner, AnOwnerThatIgnoresItsFirstRequestIsCapturedLater) {
  auto owner =
      TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", "second time lucky"}}}, TestOwner::Mode::IgnoresFirstRequest);
  ASSERT_TRUE(owner) << owner.error();
  clipboard::ClipboardPoller poller;
  const auto announced = poll_until_announced(poller, *clipboard_, deadline_in(20s));
  ASSERT_EQ(announced.size(), 1u) << "hung: never captured";
  EXPECT_EQ(announced[0]["content"], "second time lucky");
}

TEST_F(X11HostileOwner, AHintOfferedAndNeverGivenMakesTheContentSecret) {
  auto owner = TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", "hunter2"}},
                                 {"x-kde-passwordManagerHint", {"x-kde-passwordManagerHint", "", true}}});
  ASSERT_TRUE(owner) << owner.error();
  EXPECT_TRUE(clipboard_->is_marked_secret());
  clipboard::ClipboardPoller poller;
  EXPECT_TRUE(poll_for(poller, *clipboard_, 4s).empty()) << "a password was captured";
}

TEST_F(X11HostileOwner, TextWithNulsIsRefusedAndSaidButCopiedBackByteForByte) {
  const std::string with_nul("first\0second", 12);
  auto owner = TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", with_nul}}});
  ASSERT_TRUE(owner) << owner.error();
  clipboard::ClipboardPoller poller;
  EXPECT_TRUE(poll_for(poller, *clipboard_, 1500ms).empty()) << "stored as something else";
  const auto notes = poller.take_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("NUL"), std::string::npos) << notes[0];

  ASSERT_TRUE(clipboard_->set_text(with_nul));
  EXPECT_EQ(xclip_read("UTF8_STRING", deadline_in(20s)).value_or("<error>"), with_nul);
}

// 65 KB that declare 23170 x 23170 pixels: refused from the header, said
// once, nothing stored or kept.
TEST_F(X11HostileOwner, APngDeclaringAHugeSizeIsRefusedFromItsHeader) {
  const auto bomb = test_support::png_declaring(23170, 23170);
  auto owner = TestOwner::start({{"image/png", {"image/png", std::string(bomb.begin(), bomb.end())}}});
  ASSERT_TRUE(owner) << owner.error();
  const auto image = clipboard_->get_image();
  ASSERT_FALSE(image);
  EXPECT_NE(image.error().find("23170x23170"), std::string::npos) << image.error();

  clipboard::ClipboardPoller poller;
  EXPECT_TRUE(poll_for(poller, *clipboard_, 1500ms).empty());
  const auto notes = poller.take_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("23170x23170"), std::string::npos) << notes[0];
}

// Without XFixes no owner change is ever reported; polling alone must find
// every copy. (Run with XFixes unused rather than on an Xvfb without it,
// which aborts when a client disconnects.)
class X11WithoutXfixes : public X11HostileOwner {
 protected:
  x11_clipboard::X11ClipboardOptions options() override { return {.use_xfixes = false}; }
};

TEST_F(X11WithoutXfixes, EveryCopyIsCapturedByPolling) {
  clipboard::ClipboardPoller poller;
  for (const std::string copied : {"first copy", "second copy", "first copy"}) {
    auto owner = xclip_holds(copied);
    ASSERT_TRUE(owner);
    const auto announced = poll_until_announced(poller, *clipboard_, deadline_in(10s));
    ASSERT_EQ(announced.size(), 1u) << "hung: " << copied << " never captured";
    EXPECT_EQ(announced[0]["content"], copied);
  }
  // An unchanged clipboard is read at every poll and announced once.
  EXPECT_TRUE(poll_for(poller, *clipboard_, 1500ms).empty());
}

}  // namespace
}  // namespace orvane::test_support
