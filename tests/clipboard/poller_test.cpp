/*
 * Drives ClipboardPoller against a FakeClipboard, which holds what is offered and counts text and
 * image reads; each test offers content, polls, and checks the JSON payloads announced. A content
 * already seen as the last one is not announced again, while one that returns after different
 * content is. The fixture shares one CaptureFlags object with the poller, and tests raise its
 * self_write and paused atomics between polls to check that a raised flag stops all reads. Further
 * tests fix the payload shapes for text and images, the preview cut, UTF-8 repair, secret content,
 * encode failures and the large-content signal.
 */
#include "clipboard/poller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"
#include "clipboard/base64.h"
#include "clipboard/capture_flags.h"
#include "clipboard/image_ops.h"
#include "fake_clipboard.h"
#include "image/png.h"

namespace orvane::clipboard {
namespace {

using shell::Json;
using test_support::FakeClipboard;
using test_support::payloads;
using test_support::solid_image;

class ClipboardPollerTest : public ::testing::Test {
 protected:
  // Every test goes through this helper, so each call is one full poll whose result is reduced to
  // its JSON payloads.
  std::vector<Json> poll() { return payloads(poller.poll(clipboard)); }

  // at() rather than operator[] makes a payload without content_hash fail the test instead of
  // yielding null.
  std::vector<std::string> poll_hashes() {
    std::vector<std::string> hashes;
    for (const Json& payload : poll()) hashes.push_back(payload.at("content_hash"));
    return hashes;
  }

  FakeClipboard clipboard;
  // Declared before poller so it is constructed first, since members are initialised in
  // declaration order and poller is built from this pointer.
  std::shared_ptr<CaptureFlags> flags = std::make_shared<CaptureFlags>();
  ClipboardPoller poller{flags};
};

// Expected key lists in the tests are alphabetical, so they rely on the object iterating its keys
// in sorted order.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// "hello" is 5 code points, under the preview cut, so preview must be present as null rather than
// absent; the dump check pins key order and the null.
TEST_F(ClipboardPollerTest, FirstPollAnnouncesTheTextWithExactlyFourKeys) {
  clipboard.offer("hello");
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  const Json& payload = announced[0];
  EXPECT_EQ(keys_of(payload), (std::vector<std::string>{"content", "content_hash", "content_type", "preview"}));
  EXPECT_EQ(payload["content"], "hello");
  EXPECT_EQ(payload["content_type"], "text");
  EXPECT_TRUE(payload["preview"].is_null());
  EXPECT_EQ(payload["content_hash"], "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");
  EXPECT_EQ(payload.dump(),
            R"({"content":"hello","content_hash":"2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824",)"
            R"("content_type":"text","preview":null})");
}

// Sameness is by content, not owner: A again right after A gives nothing, but A after B is a
// change and is announced, with the hash of "A".
TEST_F(ClipboardPollerTest, TheSameContentIsAnnouncedOnceAndAReturningOneAgain) {
  clipboard.offer("A");
  EXPECT_EQ(poll().size(), 1u);
  clipboard.offer("A");  // copied again: a new owner, the same content
  EXPECT_TRUE(poll().empty());
  clipboard.offer("B");
  EXPECT_EQ(poll().size(), 1u);
  clipboard.offer("A");
  EXPECT_EQ(poll_hashes(), std::vector<std::string>{base::sha256_hex(std::string_view("A"))});
}

// An empty string is skipped, but whitespace-only text is real content and is announced unchanged.
TEST_F(ClipboardPollerTest, EmptyTextIsNeverAnnouncedButBlanksAre) {
  clipboard.offer("");
  EXPECT_TRUE(poll().empty());
  clipboard.offer(" \t\n");
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], " \t\n");
}

// An emptied clipboard (nullopt) does not reset the last content, so A offered afterwards still
// counts as unchanged.
TEST_F(ClipboardPollerTest, EmptyingTheClipboardDoesNotMakeTheSameContentNewAgain) {
  clipboard.offer("A");
  EXPECT_EQ(poll().size(), 1u);
  clipboard.offer(std::nullopt);  // the owner quit
  EXPECT_TRUE(poll().empty());
  clipboard.offer("A");
  EXPECT_TRUE(poll().empty());
}

// The text is unit repeated repeat times; preview_units empty means the preview must be null,
// otherwise it must be unit repeated that many times.
struct PreviewCase {
  std::string name;
  std::string unit;
  int repeat;
  std::optional<int> preview_units;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

class ClipboardPreview : public ClipboardPollerTest, public ::testing::WithParamInterface<PreviewCase> {};

std::string repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

// The preview is the first 200 code points, and only when the text is longer. Ascii200 stays null
// because equal is not longer; Emoji201 is 804 bytes of four-byte units and its preview is 200
// units (800 bytes), so the cut counts code points, not bytes.
TEST_P(ClipboardPreview, IsThePrefixOnlyWhenTheTextIsLonger) {
  const PreviewCase& c = GetParam();
  clipboard.offer(repeat(c.unit, c.repeat));
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  if (c.preview_units) {
    EXPECT_EQ(announced[0]["preview"], repeat(c.unit, *c.preview_units));
  } else {
    EXPECT_TRUE(announced[0]["preview"].is_null()) << announced[0]["preview"];
  }
}

INSTANTIATE_TEST_SUITE_P(CodePoints, ClipboardPreview,
                         ::testing::Values(PreviewCase{"Ascii200", "a", 200, std::nullopt},
                                           PreviewCase{"Ascii201", "a", 201, 200},
                                           PreviewCase{"Emoji200", "\xF0\x9F\x98\x80", 200, std::nullopt},
                                           PreviewCase{"Emoji201", "\xF0\x9F\x98\x80", 201, 200},
                                           PreviewCase{"Accented300", "\xC3\xA9", 300, 200},
                                           PreviewCase{"One", "x", 1, std::nullopt}),
                         [](const auto& info) { return info.param.name; });

// While self_write is raised a poll reads nothing, as the unchanged read counts show, yet it does
// not consume the change: once lowered, the text written meanwhile is announced.
TEST_F(ClipboardPollerTest, SelfWriteSkipsThePollWholeAndKeepsTheChangeForLater) {
  clipboard.offer("first");
  ASSERT_EQ(poll().size(), 1u);
  const int text_reads = clipboard.text_reads();
  const int image_reads = clipboard.image_reads();

  flags->self_write.store(true);
  clipboard.offer("written while raised");
  EXPECT_TRUE(poll().empty());
  EXPECT_TRUE(poll().empty());
  EXPECT_EQ(clipboard.text_reads(), text_reads);
  EXPECT_EQ(clipboard.image_reads(), image_reads);

  flags->self_write.store(false);
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], "written while raised");
}

// Unlike self_write, the pause swallows what was copied during it: the first poll after resuming
// learns the current text and image without announcing them, and only a later copy is announced.
TEST_F(ClipboardPollerTest, WhilePausedNothingIsReadAndWhatWasCopiedThenIsNeverCaptured) {
  clipboard.offer("before");
  ASSERT_EQ(poll().size(), 1u);
  const int text_reads = clipboard.text_reads();
  const int image_reads = clipboard.image_reads();

  flags->paused.store(true);
  clipboard.offer("during the pause", solid_image(2, 2, {9, 9, 9, 255}));
  EXPECT_TRUE(poll().empty());
  EXPECT_TRUE(poll().empty());
  EXPECT_EQ(clipboard.text_reads(), text_reads);
  EXPECT_EQ(clipboard.image_reads(), image_reads);

  flags->paused.store(false);
  EXPECT_TRUE(poll().empty());  // learnt, not announced
  EXPECT_TRUE(poll().empty());

  clipboard.offer("after");
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], "after");
}

// With nothing copied in the pause, the first poll after it finds "before", already known, so
// nothing is announced and the next copy is captured as usual.
TEST_F(ClipboardPollerTest, APauseWithNothingCopiedLeavesTheNextCopyToBeCaptured) {
  clipboard.offer("before");
  ASSERT_EQ(poll().size(), 1u);
  flags->paused.store(true);
  EXPECT_TRUE(poll().empty());
  flags->paused.store(false);
  EXPECT_TRUE(poll().empty());

  clipboard.offer("after");
  ASSERT_EQ(poll().size(), 1u);
}

// The poll made during the pause takes note of the change copied then, so the copy made after
// resuming is a later change and is announced even though no poll ran in between.
TEST_F(ClipboardPollerTest, ACopyMadeAfterTheResumeIsCapturedEvenBeforeTheFirstPollAfterIt) {
  clipboard.offer("before");
  ASSERT_EQ(poll().size(), 1u);
  flags->paused.store(true);
  clipboard.offer("during the pause");
  EXPECT_TRUE(poll().empty());  // a change wakes the monitor at once
  flags->paused.store(false);
  clipboard.offer("right after resuming");
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], "right after resuming");
}

// B, copied during the pause, becomes the last content, so A coming back afterwards differs from
// it and is announced.
TEST_F(ClipboardPollerTest, ACopyDuringThePauseOfWhatWasCapturedBeforeIsNotNewAfterIt) {
  clipboard.offer("A");
  ASSERT_EQ(poll().size(), 1u);
  flags->paused.store(true);
  clipboard.offer("B");
  EXPECT_TRUE(poll().empty());
  flags->paused.store(false);
  EXPECT_TRUE(poll().empty());
  clipboard.offer("A");  // A comes back after B: a change like any other
  ASSERT_EQ(poll().size(), 1u);
}

// Copying again, after the resume, the text copied during the pause is a
// copy like any other.
TEST_F(ClipboardPollerTest, TheTextCopiedDuringThePauseIsCapturedWhenCopiedAgainAfterIt) {
  clipboard.offer("A");
  ASSERT_EQ(poll().size(), 1u);
  flags->paused.store(true);
  clipboard.offer("B");
  EXPECT_TRUE(poll().empty());
  flags->paused.store(false);
  EXPECT_TRUE(poll().empty());  // learnt, not announced
  clipboard.offer("B");
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], "B");
}

// Three further polls with no new offer leave both read counts where they were: nothing is read
// when the clipboard has not changed.
TEST_F(ClipboardPollerTest, AnUnchangedSerialSkipsTheRead) {
  clipboard.offer("A");
  ASSERT_EQ(poll().size(), 1u);
  const int text_reads = clipboard.text_reads();
  const int image_reads = clipboard.image_reads();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(poll().empty());
  EXPECT_EQ(clipboard.text_reads(), text_reads);
  EXPECT_EQ(clipboard.image_reads(), image_reads);
}

// The owner changes while its text is being read, so the first poll discards what it read; the
// next poll reads and announces the new text.
TEST_F(ClipboardPollerTest, AnOwnerChangeDuringTheReadIsReadAgainNextPoll) {
  clipboard.offer("old");
  clipboard.during_next_text_read([&] { clipboard.offer("new"); });
  EXPECT_TRUE(poll().empty());
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], "new");
}

// The first read throws out of poll; the second poll still announces A, so the failed poll
// recorded nothing as seen.
TEST_F(ClipboardPollerTest, AReadThatThrowsLeavesThePollerAsItWas) {
  clipboard.offer("A");
  clipboard.throw_on_reads(1);
  EXPECT_THROW(poll(), std::runtime_error);
  EXPECT_EQ(poll().size(), 1u);
}

// Each invalid byte becomes one replacement sequence, and the hash is taken over the repaired
// text; offering that repaired text afterwards therefore matches and is not announced.
TEST_F(ClipboardPollerTest, InvalidUtf8IsRepairedBeforeItIsFingerprinted) {
  const std::string repaired = "a\xEF\xBF\xBD b\xEF\xBF\xBD";
  clipboard.offer("a\xFF b\xC3");
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], repaired);
  EXPECT_EQ(announced[0]["content_hash"], base::sha256_hex(repaired));
  EXPECT_NO_THROW((void)announced[0].dump());

  // The repaired text, offered as such, is the same content.
  clipboard.offer(repaired);
  EXPECT_TRUE(poll().empty());
}

// Secret offers are never announced, even when repeated; a following plain text is announced as
// usual.
TEST_F(ClipboardPollerTest, SecretContentIsNeverAnnouncedButRemembered) {
  clipboard.offer("hunter2", solid_image(2, 2, {1, 2, 3, 4}), /*secret=*/true);
  EXPECT_TRUE(poll().empty());
  clipboard.offer("hunter2", solid_image(2, 2, {1, 2, 3, 4}), /*secret=*/true);
  EXPECT_TRUE(poll().empty());
  clipboard.offer("not a password");
  EXPECT_EQ(poll().size(), 1u);
}

// A text plus image offer yields two payloads, text first. Changing only the image announces only
// the image; after B, the same pair counts as new again and both are announced.
TEST_F(ClipboardPollerTest, TextWithAnImageIsAnnouncedOnceTextFirst) {
  const RgbaImage image = solid_image(3, 2, {10, 20, 30, 255});
  clipboard.offer("caption", image);
  const std::vector<std::string> first = poll_hashes();
  EXPECT_EQ(first, (std::vector<std::string>{base::sha256_hex(std::string_view("caption")),
                                             compute_image_hash(image.pixels, 3, 2)}));

  for (int i = 0; i < 3; ++i) {
    clipboard.offer("caption", image);  // a new owner with the same offer
    EXPECT_TRUE(poll().empty()) << "poll " << i;
  }

  // What was already there is not announced again when the other kind
  // changes; what is new is.
  const RgbaImage other = solid_image(3, 2, {0, 0, 0, 255});
  clipboard.offer("caption", other);
  EXPECT_EQ(poll_hashes(), std::vector<std::string>{compute_image_hash(other.pixels, 3, 2)});
  clipboard.offer("B");
  EXPECT_EQ(poll().size(), 1u);
  clipboard.offer("caption", other);
  EXPECT_EQ(poll().size(), 2u);
}

// An image payload adds width and height. Changing one byte makes the pixels non-uniform, and the
// content must decode from base64 PNG to exactly these pixels; the preview thumbnail keeps the 4:1
// ratio, 120x30 to 80x20.
TEST_F(ClipboardPollerTest, AnImageIsAnnouncedWithSixKeysAndLosslessContent) {
  RgbaImage image = solid_image(120, 30, {200, 100, 50, 128});
  image.pixels[5] = 7;
  clipboard.offer(std::nullopt, image);
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  const Json& payload = announced[0];
  EXPECT_EQ(keys_of(payload),
            (std::vector<std::string>{"content", "content_hash", "content_type", "height", "preview", "width"}));
  EXPECT_EQ(payload["content_type"], "image");
  EXPECT_EQ(payload["width"], 120);
  EXPECT_EQ(payload["height"], 30);
  EXPECT_EQ(payload["content_hash"], compute_image_hash(image.pixels, 120, 30));

  const auto decode = [](const Json& base64) {
    Result<std::vector<uint8_t>> png = base64_decode(base64.get<std::string>());
    EXPECT_TRUE(png.has_value());
    Result<RgbaImage> decoded = image::decode_png(*png);
    EXPECT_TRUE(decoded.has_value());
    return *decoded;
  };
  const RgbaImage content = decode(payload["content"]);
  EXPECT_EQ(content.pixels, image.pixels);
  const RgbaImage thumbnail = decode(payload["preview"]);
  EXPECT_EQ(thumbnail.width, 80u);
  EXPECT_EQ(thumbnail.height, 20u);
}

// When the owner also offers PNG bytes they become the content as they are, while the hash is
// still taken over the decoded pixels.
TEST_F(ClipboardPollerTest, TheOwnersPngIsStoredAsItIsInsteadOfAFreshEncoding) {
  const RgbaImage image = solid_image(64, 48, {10, 20, 30, 255});
  // A heavier encoding than ours, so a re-encoding would differ from it.
  Result<std::vector<uint8_t>> owners_png = image::encode_png(image, image::PngEffort::Small);
  ASSERT_TRUE(owners_png.has_value());
  clipboard.offer(std::nullopt, image);
  clipboard.offer_png(*owners_png);
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], base64_encode(*owners_png));
  EXPECT_EQ(announced[0]["content_hash"], compute_image_hash(image.pixels, 64, 48));
}

// Dropping one byte leaves a 4x4 image with a short pixel buffer, so it cannot be encoded; it is
// not announced and not retried, but it still becomes the last content.
TEST_F(ClipboardPollerTest, AnImageThatCannotBeEncodedIsRememberedNotRetried) {
  RgbaImage truncated = solid_image(4, 4, {1, 1, 1, 255});
  truncated.pixels.resize(truncated.pixels.size() - 1);
  clipboard.offer(std::nullopt, truncated);
  EXPECT_TRUE(poll().empty());
  clipboard.offer(std::nullopt, truncated);
  EXPECT_TRUE(poll().empty());

  // It still counts as the last content: a good image after it is new.
  clipboard.offer(std::nullopt, solid_image(4, 4, {1, 1, 1, 255}));
  EXPECT_EQ(poll().size(), 1u);
}

// The offer has no text, so the text read yields nothing; the poll must go on to the image and
// announce it.
TEST_F(ClipboardPollerTest, ATextReadFailureStillChecksTheImage) {
  clipboard.offer(std::nullopt, solid_image(1, 1, {255, 0, 0, 255}));
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content_hash"], "e1ddd6c1a17a9bbae049108c75fb7a98f28c9de857182875a55511ece9fc2870");
}

// The monitor gives memory back after a poll that read a large content;
// after a small one, or a poll that read nothing, it spares the effort.
TEST_F(ClipboardPollerTest, SaysWhetherTheLastPollReadALargeContent) {
  // Offers exactly 2^20 bytes so the cases below can test both sides of the large-content
  // boundary.
  const std::string mebibyte(size_t{1} << 20, 'x');
  const struct {
    const char* what;
    std::optional<std::string> text;
    std::optional<RgbaImage> image;
    bool large;
  } cases[] = {
      {"a short text", "short", std::nullopt, false},
      {"a text of 1 MiB", mebibyte, std::nullopt, true},
      {"a text just under 1 MiB", mebibyte.substr(1), std::nullopt, false},
      {"a 512x512 image (1 MiB of pixels)", std::nullopt, solid_image(512, 512, {1, 2, 3, 255}), true},
      {"a small image", std::nullopt, solid_image(16, 16, {1, 2, 3, 255}), false},
  };
  // Taken together, the cases put the boundary at 1 MiB read: a 2^20-byte text and a 512x512 RGBA
  // image (512*512*4 = 1,048,576 bytes) count, one byte less does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clipboard.offer(c.text, c.image);
    poll();
    EXPECT_EQ(poller.read_large_content(), c.large);
    // The same content again: the serial has not moved, nothing is read.
    poll();
    // A poll that reads nothing clears the signal instead of keeping the previous value.
    EXPECT_FALSE(poller.read_large_content());
  }
  // Even a 1 MiB text does not set the signal while paused, because nothing is read then.
  clipboard.offer(mebibyte);
  flags->paused.store(true);
  poll();
  EXPECT_FALSE(poller.read_large_content()) << "nothing is read while paused";
}

}  // namespace
}  // namespace orvane::clipboard
