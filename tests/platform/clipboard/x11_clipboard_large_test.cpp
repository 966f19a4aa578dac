// Content far larger than one X request: it must cross in INCR pieces.
#include <gtest/gtest.h>

#include "image/png.h"
#include "support/clipboard_fixture.h"
#include "support/test_images.h"

namespace orvane::test_support {
namespace {

constexpr auto kDeadline = std::chrono::seconds(50);

// Numbered lines, so a lost, repeated or reordered piece shows.
std::string large_text(size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (size_t line = 0; text.size() < bytes; ++line) text += "line " + std::to_string(line) + " \xC3\xA9t\xC3\xA9\n";
  text.resize(bytes);
  return text;
}

class X11ClipboardLarge : public ClipboardFixture {};

TEST_F(X11ClipboardLarge, FiftyMegabytesOfTextCrossBothWays) {
  const std::string text = large_text(50u << 20);
  {
    auto owner = xclip_holds(text);
    ASSERT_TRUE(owner);
    const auto read = clipboard_->get_text();
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), text.size());
    EXPECT_TRUE(*read == text) << "the text read differs from the one xclip held";
  }
  ASSERT_TRUE(clipboard_->set_text(text));
  const auto back = xclip_read("UTF8_STRING", deadline_in(kDeadline));
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->size(), text.size());
  EXPECT_TRUE(*back == text) << "the text xclip read differs from the one written";
}

TEST_F(X11ClipboardLarge, A4000By3000ImageCrossesBothWays) {
  // Grain keeps the PNG at many megabytes: more than one INCR piece either
  // way (xclip sends about 1 MiB a piece, we send at most 4 MiB).
  const auto image = make_test_image(4000, 3000, true, 7);
  const std::string png = png_bytes(image);
  ASSERT_GT(png.size(), 8u << 20);
  {
    auto owner = xclip_holds(png, "image/png");
    ASSERT_TRUE(owner);
    const auto read = clipboard_->get_image();
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->width, 4000u);
    ASSERT_EQ(read->height, 3000u);
    EXPECT_TRUE(read->pixels == image.pixels) << "the pixels read differ from the ones xclip held";
  }
  ASSERT_TRUE(clipboard_->set_image(image));
  const auto back = xclip_read("image/png", deadline_in(kDeadline));
  ASSERT_TRUE(back) << back.error();
  const auto decoded = image::decode_png(std::span(reinterpret_cast<const uint8_t*>(back->data()), back->size()));
  ASSERT_TRUE(decoded) << decoded.error();
  ASSERT_EQ(decoded->width, 4000u);
  ASSERT_EQ(decoded->height, 3000u);
  EXPECT_TRUE(decoded->pixels == image.pixels) << "the pixels xclip read differ from the ones written";
}

}  // namespace
}  // namespace orvane::test_support
