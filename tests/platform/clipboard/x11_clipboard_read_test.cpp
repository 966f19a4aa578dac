// Reading what other applications put on the clipboard.
#include <gtest/gtest.h>

#include <thread>

#include "image/png.h"
#include "support/clipboard_fixture.h"
#include "support/test_images.h"
#include "support/test_owner.h"

namespace orvane::test_support {
namespace {

struct TextCase {
  const char* name;
  const char* target;
  std::string bytes;
  std::string expected;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class X11ClipboardReadText : public ClipboardFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(X11ClipboardReadText, ReadsWhatXclipHolds) {
  auto owner = xclip_holds(GetParam().bytes, GetParam().target);
  ASSERT_TRUE(owner);
  const auto text = clipboard_->get_text();
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, X11ClipboardReadText,
    ::testing::Values(TextCase{"utf8_string", "UTF8_STRING", "gr\xC3\xBC\xC3\x9F dich \xE2\x9C\x93\nline two",
                               "gr\xC3\xBC\xC3\x9F dich \xE2\x9C\x93\nline two"},
                      TextCase{"text_plain_utf8", "text/plain;charset=utf-8", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
                      TextCase{"latin1_string", "STRING", "caf\xE9 \xA9", "caf\xC3\xA9 \xC2\xA9"},
                      TextCase{"invalid_utf8", "UTF8_STRING", "ok \xFF\xFE then \xC3 end",
                               "ok \xEF\xBF\xBD\xEF\xBF\xBD then \xEF\xBF\xBD end"},
                      TextCase{"truncated_utf8_at_end", "UTF8_STRING", "tail \xE2\x82", "tail \xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

class X11ClipboardRead : public ClipboardFixture {};

TEST_F(X11ClipboardRead, ReadsPngSetByXclipPixelForPixel) {
  const auto image = make_test_image(37, 23);
  auto owner = xclip_holds(png_bytes(image), "image/png");
  ASSERT_TRUE(owner);
  const auto read = clipboard_->get_image();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->width, 37u);
  EXPECT_EQ(read->height, 23u);
  EXPECT_EQ(read->pixels, image.pixels);
}

TEST_F(X11ClipboardRead, ReadsBitmapWhenNoPngIsOffered) {
  const auto image = make_test_image(19, 11);
  auto owner = xclip_holds(encode_test_bmp(image, true), "image/bmp");
  ASSERT_TRUE(owner);
  const auto read = clipboard_->get_image();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->pixels, image.pixels);
}

// xclip answers every target with what it holds, labelled with its own
// type: asking it for text while it holds a PNG must not yield PNG bytes.
TEST_F(X11ClipboardRead, ImageOwnerGivesNoText) {
  auto owner = xclip_holds(png_bytes(make_test_image(4, 4)), "image/png");
  ASSERT_TRUE(owner);
  EXPECT_FALSE(clipboard_->get_text());
}

TEST_F(X11ClipboardRead, TextOwnerGivesNoImage) {
  auto owner = xclip_holds("just words");
  ASSERT_TRUE(owner);
  const auto image = clipboard_->get_image();
  EXPECT_FALSE(image);
  EXPECT_TRUE(clipboard_->get_text());
}

// An owner that lists UTF8_STRING but answers it with another type is not
// believed either.
TEST_F(X11ClipboardRead, AnswerOfTheWrongTypeIsRefused) {
  auto owner = TestOwner::start({{"UTF8_STRING", {"image/png", "\x89PNG not text"}}});
  ASSERT_TRUE(owner) << owner.error();
  const auto text = clipboard_->get_text();
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().find("image/png"), std::string::npos) << text.error();
}

TEST_F(X11ClipboardRead, ReadFailsWhenNobodyOwnsTheClipboard) {
  {
    auto owner = TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", "gone soon"}}});
    ASSERT_TRUE(owner) << owner.error();
  }
  // The owner's connection closed, so the selection has no owner now.
  const auto deadline = deadline_in(std::chrono::seconds(10));
  while (probe_->owner() != None) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: the selection kept its owner";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(clipboard_->get_text());
  EXPECT_FALSE(clipboard_->get_image());
  EXPECT_FALSE(clipboard_->is_marked_secret());
}

}  // namespace
}  // namespace orvane::test_support
