// Owner changes: the serial, waiting for a change, the read cache, and the
// password-manager mark.
#include <gtest/gtest.h>

#include <cstring>

#include "image/png.h"

#include <cstdlib>
#include <future>
#include <thread>

#include "support/clipboard_fixture.h"
#include "support/test_images.h"
#include "support/test_owner.h"

namespace orvane::test_support {
namespace {

class X11ClipboardChange : public ClipboardFixture {
 protected:
  // Waits until the serial moves past `before`.
  ::testing::AssertionResult serial_moves_past(uint64_t before) {
    const auto deadline = deadline_in(std::chrono::seconds(10));
    while (clipboard_->change_serial() == before) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return ::testing::AssertionFailure() << "hung: the change serial did not move";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(X11ClipboardChange, SerialMovesWhenXclipTakesOwnership) {
  const uint64_t before = clipboard_->change_serial();
  auto owner = xclip_holds("new owner");
  ASSERT_TRUE(owner);
  EXPECT_TRUE(serial_moves_past(before));
}

TEST_F(X11ClipboardChange, SerialMovesWhenWeTakeOwnership) {
  const uint64_t before = clipboard_->change_serial();
  ASSERT_TRUE(clipboard_->set_text("ours"));
  // Already moved when set_text returns: a poll right after sees it.
  EXPECT_NE(clipboard_->change_serial(), before);
}

TEST_F(X11ClipboardChange, WaitForChangeWakesAsSoonAsAnOwnerArrives) {
  auto waiter = std::async(std::launch::async, [this] { clipboard_->wait_for_change(std::chrono::seconds(60)); });
  // The waiter may not be waiting yet when the first owner arrives, so keep
  // changing owners until it wakes; it must not sit out its 60 s.
  std::vector<std::unique_ptr<XclipOwner>> owners;
  const auto deadline = deadline_in(std::chrono::seconds(15));
  while (waiter.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: wait_for_change did not wake on a new owner";
    owners.push_back(xclip_holds("owner " + std::to_string(owners.size())));
    owners.erase(owners.begin(), owners.end() - 1);
  }
}

TEST_F(X11ClipboardChange, UnchangedClipboardIsNotAskedAgain) {
  const auto image = make_test_image(16, 16);
  auto owner = TestOwner::start({{"image/png", {"image/png", png_bytes(image)}}});
  ASSERT_TRUE(owner) << owner.error();

  for (int poll = 0; poll < 3; ++poll) {
    const auto read = clipboard_->get_image();
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->pixels, image.pixels);
    EXPECT_FALSE(clipboard_->get_text());
  }
  EXPECT_EQ((*owner)->requests_for("image/png"), 1);
  EXPECT_EQ((*owner)->requests_for("TARGETS"), 1);

  // The owner taking the selection again announces new content.
  const uint64_t before = clipboard_->change_serial();
  ASSERT_TRUE((*owner)->retake());
  ASSERT_TRUE(serial_moves_past(before));
  ASSERT_TRUE(clipboard_->get_image());
  EXPECT_EQ((*owner)->requests_for("image/png"), 2);
}

TEST_F(X11ClipboardChange, TheOwnersPngComesWithItsImageAndOursWithOurs) {
  const auto image = make_test_image(16, 16);
  const auto file = png_bytes(image);
  auto owner = TestOwner::start({{"image/png", {"image/png", file}}});
  ASSERT_TRUE(owner) << owner.error();
  // The report of the new owner may arrive while the first read runs; like
  // the monitor, read again until a read sees no change of owner.
  std::shared_ptr<const std::vector<uint8_t>> offered;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const uint64_t serial = clipboard_->change_serial();
    ASSERT_TRUE(clipboard_->get_image());
    offered = clipboard_->offered_png();
    if (clipboard_->change_serial() == serial) break;
  }
  ASSERT_TRUE(offered);
  ASSERT_EQ(offered->size(), file.size());
  EXPECT_EQ(std::memcmp(offered->data(), file.data(), file.size()), 0);

  // Once we own the clipboard, the PNG is the one we offer.
  ASSERT_TRUE(clipboard_->set_image(image));
  ASSERT_TRUE(clipboard_->get_image());
  const auto ours = clipboard_->offered_png();
  ASSERT_TRUE(ours);
  auto decoded = image::decode_png(*ours);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixels, image.pixels);
}

struct SecretCase {
  const char* name;
  const char* hint_target;
  const char* hint_value;
  bool secret;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SecretCase& c, std::ostream* os) { *os << c.name; }

class X11ClipboardSecret : public ClipboardFixture, public ::testing::WithParamInterface<SecretCase> {};

TEST_P(X11ClipboardSecret, FollowsThePasswordManagerHint) {
  std::map<std::string, TestOwner::Answer> answers = {{"UTF8_STRING", {"UTF8_STRING", "hunter2"}}};
  if (*GetParam().hint_target) answers[GetParam().hint_target] = {GetParam().hint_target, GetParam().hint_value};
  auto owner = TestOwner::start(answers);
  ASSERT_TRUE(owner) << owner.error();
  EXPECT_EQ(clipboard_->is_marked_secret(), GetParam().secret);
  EXPECT_EQ(clipboard_->get_text().value_or("<error>"), "hunter2");
}

INSTANTIATE_TEST_SUITE_P(Hints, X11ClipboardSecret,
                         ::testing::Values(SecretCase{"kde_secret", "x-kde-passwordManagerHint", "secret", true},
                                           SecretCase{"text_kde_secret", "text/x-kde-passwordManagerHint", "secret",
                                                      true},
                                           SecretCase{"other_value", "x-kde-passwordManagerHint", "public", false},
                                           SecretCase{"no_hint", "", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(X11ClipboardSystem, OneSharedServiceAndAnErrorWithoutDisplay) {
  const std::string display = std::getenv("DISPLAY");
  ::setenv("DISPLAY", ":4242", 1);
  const auto missing = clipboard::open_system_clipboard();
  ::setenv("DISPLAY", display.c_str(), 1);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find(":4242"), std::string::npos) << missing.error();

  const auto first = clipboard::open_system_clipboard();
  ASSERT_TRUE(first) << first.error();
  const auto second = clipboard::open_system_clipboard();
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(first->get(), second->get());
  ASSERT_TRUE((*first)->set_text("shared"));
  EXPECT_EQ((*second)->get_text().value_or("<error>"), "shared");
}

}  // namespace
}  // namespace orvane::test_support
