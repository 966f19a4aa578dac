// Putting text and images on the clipboard for other applications.
#include <gtest/gtest.h>

#include "image/png.h"
#include "support/clipboard_fixture.h"
#include "support/test_images.h"

namespace orvane::test_support {
namespace {

constexpr auto kXclipDeadline = std::chrono::seconds(20);
const std::string kText = "na\xC3\xAFve caf\xC3\xA9 \xE2\x80\x93 \xE2\x9C\x93\nsecond line\n";

struct TargetCase {
  const char* name;
  const char* target;
  std::string expected;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class X11ClipboardWriteText : public ClipboardFixture, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(X11ClipboardWriteText, XclipReadsItBack) {
  ASSERT_TRUE(clipboard_->set_text(kText));
  const auto read = xclip_read(GetParam().target, deadline_in(kXclipDeadline));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, X11ClipboardWriteText,
                         ::testing::Values(TargetCase{"utf8_string", "UTF8_STRING", kText},
                                           TargetCase{"text_plain_utf8", "text/plain;charset=utf-8", kText},
                                           TargetCase{"text", "TEXT", kText},
                                           // Latin-1 has no dash or check mark.
                                           TargetCase{"latin1_string", "STRING",
                                                      "na\xEFve caf\xE9 ? ?\nsecond line\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

class X11ClipboardWrite : public ClipboardFixture {};

TEST_F(X11ClipboardWrite, OffersTheTextTargets) {
  ASSERT_TRUE(clipboard_->set_text("x"));
  const auto targets = xclip_read("TARGETS", deadline_in(kXclipDeadline));
  ASSERT_TRUE(targets) << targets.error();
  for (const char* target : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT"}) {
    EXPECT_NE(targets->find(target), std::string::npos) << target << " missing from:\n" << *targets;
  }
  EXPECT_EQ(targets->find("image/png"), std::string::npos);
}

TEST_F(X11ClipboardWrite, ImageReadsBackThroughXclipPixelForPixel) {
  const auto image = make_test_image(61, 47);
  ASSERT_TRUE(clipboard_->set_image(image));
  const auto targets = xclip_read("TARGETS", deadline_in(kXclipDeadline));
  ASSERT_TRUE(targets) << targets.error();
  EXPECT_NE(targets->find("image/png"), std::string::npos) << *targets;

  const auto png = xclip_read("image/png", deadline_in(kXclipDeadline));
  ASSERT_TRUE(png) << png.error();
  const auto decoded = image::decode_png(std::span(reinterpret_cast<const uint8_t*>(png->data()), png->size()));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, image.width);
  EXPECT_EQ(decoded->height, image.height);
  EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST_F(X11ClipboardWrite, ReadingOurOwnContentGivesItBackExactly) {
  ASSERT_TRUE(clipboard_->set_text(kText));
  EXPECT_EQ(clipboard_->get_text().value_or("<error>"), kText);
  EXPECT_FALSE(clipboard_->get_image());

  const auto image = make_test_image(9, 5);
  ASSERT_TRUE(clipboard_->set_image(image));
  const auto read = clipboard_->get_image();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->pixels, image.pixels);
  EXPECT_FALSE(clipboard_->get_text());
  EXPECT_FALSE(clipboard_->is_marked_secret());
}

// Requestors that ask for UTF8_STRING must get UTF-8, whatever we were given.
TEST_F(X11ClipboardWrite, InvalidUtf8IsRepairedBeforeItIsOffered) {
  ASSERT_TRUE(clipboard_->set_text("bad \xFF byte"));
  const auto read = xclip_read("UTF8_STRING", deadline_in(kXclipDeadline));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, "bad \xEF\xBF\xBD byte");
}

TEST_F(X11ClipboardWrite, ImageWithAShortBufferIsRefusedAndTheClipboardKept) {
  ASSERT_TRUE(clipboard_->set_text("kept"));
  auto image = make_test_image(10, 10);
  image.pixels.resize(image.pixels.size() - 1);
  EXPECT_FALSE(clipboard_->set_image(image));
  EXPECT_FALSE(clipboard_->set_image(shell::RgbaImage{}));
  const auto read = xclip_read("UTF8_STRING", deadline_in(kXclipDeadline));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, "kept");
}

TEST_F(X11ClipboardWrite, EmptyTextIsWrittenAsEmptyText) {
  ASSERT_TRUE(clipboard_->set_text(""));
  const auto read = xclip_read("UTF8_STRING", deadline_in(kXclipDeadline));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, "");
}

}  // namespace
}  // namespace orvane::test_support
