// Clipboard content that must not be stored as it came, reads that must be
// tried again, and what the clipboard is asked to keep for when its owner
// quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clipboard/base64.h"
#include "clipboard/image_ops.h"
#include "clipboard/poller.h"
#include "fake_clipboard.h"
#include "image/png.h"
#include "support/png_files.h"

namespace orvane::clipboard {
namespace {

using shell::Json;
using test_support::FakeClipboard;
using test_support::payloads;
using test_support::solid_image;

class PollerFaults : public ::testing::Test {
 protected:
  std::vector<Json> poll() { return payloads(poller.poll(clipboard)); }

  FakeClipboard clipboard;
  ClipboardPoller poller;
};

// A content whose first read failed (an owner that ignores its first
// request) is read again, although no new owner came.
TEST_F(PollerFaults, AFailedReadIsTriedAgainAtTheSameSerial) {
  clipboard.offer("asked twice");
  clipboard.fail_next_reads(1);
  EXPECT_TRUE(poll().empty());
  const std::vector<Json> announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["content"], "asked twice");
  // Settled now: the next poll skips the read.
  const int reads = clipboard.text_reads();
  EXPECT_TRUE(poll().empty());
  EXPECT_EQ(clipboard.text_reads(), reads);
}

struct RefusedTextCase {
  const char* name;
  std::string text;
};
void PrintTo(const RefusedTextCase& c, std::ostream* os) { *os << c.name; }

class NulText : public PollerFaults, public ::testing::WithParamInterface<RefusedTextCase> {};

// Stored, such text would be cut at its first NUL: it is refused whole and
// said once in the log, never stored as something else.
TEST_P(NulText, IsRefusedWithOneLogLineAndNotKept) {
  clipboard.offer("kept before");
  ASSERT_EQ(poll().size(), 1u);
  ASSERT_TRUE(clipboard.kept());

  clipboard.offer(GetParam().text);
  EXPECT_TRUE(poll().empty());
  const std::vector<std::string> notes = poller.take_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("NUL"), std::string::npos) << notes[0];
  EXPECT_FALSE(clipboard.kept());

  clipboard.offer(GetParam().text);  // copied again: still refused, said again
  EXPECT_TRUE(poll().empty());
  EXPECT_EQ(poller.take_notes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Texts, NulText,
                         ::testing::Values(RefusedTextCase{"Leading", std::string("\0hidden", 7)},
                                           RefusedTextCase{"Inner", std::string("a\0b", 3)},
                                           RefusedTextCase{"Trailing", std::string("text\0", 5)},
                                           RefusedTextCase{"OnlyNul", std::string(1, '\0')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollerFaults, AnImageTheClipboardRefusedIsLoggedOnceAndNotKept) {
  clipboard.offer("kept before");
  ASSERT_EQ(poll().size(), 1u);
  clipboard.refuse_with({"image of 23170x23170 pixels refused: more than 8192x8192 pixels"});
  clipboard.offer(std::nullopt);
  EXPECT_TRUE(poll().empty());
  EXPECT_EQ(poller.take_notes(), clipboard.read_report(0).refusals);
  EXPECT_FALSE(clipboard.kept());
}

// The owner's PNG is stored as the RGBA pixels' PNG: its colour type and
// its own chunks (a text note) never reach the history.
TEST_F(PollerFaults, TheOwnersPngIsStoredWithoutItsNotesInItsOwnColourType) {
  const RgbaImage image = solid_image(6, 4, {200, 100, 50, 255});
  for (int colour_type : {6, 2}) {
    SCOPED_TRACE(colour_type);
    ClipboardPoller fresh;
    clipboard.offer(std::nullopt, image);
    clipboard.offer_png(test_support::with_chunk_after_header(test_support::png_of(image, colour_type), "tEXt",
                                                              std::string("Comment\0secret note", 19)));
    const std::vector<Json> announced = payloads(fresh.poll(clipboard));
    ASSERT_EQ(announced.size(), 1u);
    const Result<std::vector<uint8_t>> stored = base64_decode(announced[0]["content"].get<std::string>());
    ASSERT_TRUE(stored);
    const std::string bytes(stored->begin(), stored->end());
    EXPECT_EQ(bytes.find("secret note"), std::string::npos);
    EXPECT_EQ(bytes.find("tEXt"), std::string::npos);
    EXPECT_EQ((*stored)[8 + 8 + 8], 8) << "bit depth";
    EXPECT_EQ((*stored)[8 + 8 + 9], colour_type) << "colour type";
    const auto decoded = image::decode_png(*stored);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, image.pixels);
  }
}

TEST_F(PollerFaults, TheLastCaptureIsKeptAndSkippedContentNever) {
  clipboard.offer("first");
  ASSERT_EQ(poll().size(), 1u);
  ASSERT_TRUE(clipboard.kept() && clipboard.kept()->text);
  EXPECT_EQ(*clipboard.kept()->text, "first");

  clipboard.offer("password", std::nullopt, /*secret=*/true);
  EXPECT_TRUE(poll().empty());
  EXPECT_FALSE(clipboard.kept()) << "a secret must not be served after its owner quits";

  const RgbaImage image = solid_image(3, 3, {1, 2, 3, 4});
  clipboard.offer(std::nullopt, image);
  ASSERT_EQ(poll().size(), 1u);
  ASSERT_TRUE(clipboard.kept() && clipboard.kept()->png);
  const auto decoded = image::decode_png(*clipboard.kept()->png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixels, image.pixels);

  // The same image copied again by a new owner is kept again, as it is.
  const auto png = clipboard.kept()->png;
  const int calls = clipboard.keep_calls();
  clipboard.offer(std::nullopt, image);
  EXPECT_TRUE(poll().empty());
  EXPECT_EQ(clipboard.keep_calls(), calls + 1);
  ASSERT_TRUE(clipboard.kept());
  EXPECT_EQ(clipboard.kept()->png, png);
}

}  // namespace
}  // namespace orvane::clipboard
