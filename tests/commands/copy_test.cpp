/*
 * Tests the two clipboard copy commands, copy_to_clipboard and copy_image_to_clipboard, against a
 * fake clipboard that starts out holding "before". Each command gets the shared CaptureFlags and a
 * ClipboardOpener. The opener records whether self_write was already raised when the clipboard was
 * opened. After the command returns, the flag must still be up, and a later reset must lower it
 * within the test's own deadline. Two parameter tables drive the cases: one for what a copy with
 * extra formats offers, and one for every way a copy can fail.
 */
#include "commands/copy.h"

#include <gtest/gtest.h>

#include <map>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

#include "clipboard/base64.h"
#include "clipboard/capture_flags.h"
#include "fake_clipboard.h"
#include "image/png.h"

namespace orvane::commands {
namespace {

using namespace std::chrono_literals;
using clipboard::CaptureFlags;
using clipboard::CaptureFlagsHandle;
using test_support::FakeClipboard;
using test_support::solid_image;

// Also used while the parameter table is built, outside any test, so it
// reports a failure by returning nothing decodable.
std::string png_base64(const clipboard::RgbaImage& image) {
  Result<std::vector<uint8_t>> png = image::encode_png(image);
  return png ? clipboard::base64_encode(*png) : std::string();
}

// Polls for the reset with a deadline of its own; the test fails with
// "hung" instead of waiting for ever.
bool self_write_drops_within(const CaptureFlags& flags, std::chrono::seconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  // The flag is checked before the clock, so a flag that is already down returns true at once,
  // even with a zero deadline; with 5s and 10ms sleeps that is roughly 500 polls at most.
  while (flags.self_write.load()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Each test owns fresh flags and a fresh fake clipboard; the shared_ptrs keep them alive for the
// command and for the deferred reset.
class CommandsCopy : public ::testing::Test {
 protected:
  // Seeding "before" lets every failure check that the copy left the earlier text in place.
  void SetUp() override { clipboard->offer("before"); }
  // Every command starts a reset, which must come.
  void TearDown() override {
    // The flags can be null here because TheResetKeepsTheFlagsItLowersAlive drops its handle; that
    // test then does its own waiting.
    if (flags) {
      EXPECT_TRUE(self_write_drops_within(*flags, 5s)) << "hung: the self-write flag never dropped";
    }
  }

  // Records whether the flag was already raised when the clipboard was
  // opened.
  ClipboardOpener opener() {
    // The lambda captures this, so it must not outlive the fixture, and it hands out the same fake
    // every time. flag_when_opened stays empty if the command never calls it.
    return [this]() -> Result<std::shared_ptr<clipboard::Clipboard>> {
      flag_when_opened = flags->self_write.load();
      return clipboard;
    };
  }

  void expect_flag_raised_then_dropped() {
    // This is checked right after the command returns, so a reset that ran before the return would
    // fail here.
    EXPECT_TRUE(flags->self_write.load()) << "the flag must still be raised right after the call";
    EXPECT_TRUE(self_write_drops_within(*flags, 5s)) << "hung: the self-write flag never dropped";
  }

  CaptureFlagsHandle flags = std::make_shared<CaptureFlags>();
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  // Empty until the opener runs; comparing it with true therefore also fails a command that never
  // opened the clipboard.
  std::optional<bool> flag_when_opened;
};

TEST_F(CommandsCopy, TextIsWrittenWithTheFlagRaisedAroundIt) {
  const Status status = copy_to_clipboard(flags, "chosen entry", "text", opener());
  ASSERT_TRUE(status.has_value()) << status.error();
  // The flag has to be up before the clipboard is opened, not only around the write.
  EXPECT_EQ(flag_when_opened, true);
  EXPECT_EQ(clipboard->text(), "chosen entry");
  expect_flag_raised_then_dropped();
}

// What a copy with formats offers: the text, and each kept target's bytes.
struct FormatsCase {
  const char* name;
  const char* content_type;
  std::string content;
  // The targets and bytes handed to the command, which it may keep or drop depending on the
  // content type.
  OfferedFormats formats;
  // nullopt means the copy must succeed; otherwise the exact error text is expected.
  std::optional<std::string> error;  // the copy is refused with this
  std::string text;                  // offered as text
  // Target to exact bytes; any of the checked targets missing here must read back as absent.
  std::map<std::string, std::string> offered;
};
void PrintTo(const FormatsCase& c, std::ostream* out) { *out << c.name; }

class CommandsCopyFormats : public CommandsCopy, public ::testing::WithParamInterface<FormatsCase> {};

TEST_P(CommandsCopyFormats, OfferTheTextAndTheKeptTargets) {
  const FormatsCase& c = GetParam();
  const Status status = copy_to_clipboard(flags, c.content, c.content_type, c.formats, opener());
  // This is asserted for refused rows too, so even a copy that ends in an error opens the
  // clipboard with the flag raised.
  EXPECT_EQ(flag_when_opened, true);
  if (c.error) {
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error(), *c.error);
    // A refused copy still shows the "before" text seeded in SetUp.
    EXPECT_EQ(clipboard->text(), "before");
    return;
  }
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(clipboard->text(), c.text);
  // A fixed list of targets, so a target the command should have dropped, such as text/x-evil, is
  // checked as absent and not just skipped.
  for (const std::string target : {"text/html", "text/uri-list", "x-special/gnome-copied-files", "text/x-evil"}) {
    const auto found = c.offered.find(target);
    const std::optional<std::string> expected =
        found == c.offered.end() ? std::nullopt : std::optional<std::string>(found->second);
    // A failed read turns into "read failed", which never equals the expected bytes, so the
    // mismatch is printed with the target name.
    EXPECT_EQ(clipboard->get_format(target).value_or("read failed"), expected) << target;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandsCopyFormats,
    ::testing::Values(
        FormatsCase{"text_with_its_html",
                    "text",
                    "bold",
                    {{"text/html", "<b>bold</b>"}},
                    std::nullopt,
                    "bold",
                    {{"text/html", "<b>bold</b>"}}},
        FormatsCase{"targets_a_text_does_not_keep_are_dropped",
                    "text",
                    "bold",
                    {{"text/html", "<b>bold</b>"}, {"text/x-evil", "x"}, {"text/uri-list", "file:///a\r\n"}},
                    std::nullopt,
                    "bold",
                    {{"text/html", "<b>bold</b>"}}},
        FormatsCase{"files_with_the_owners_bytes",
                    "files",
                    "file:///a%20b\nfile:///c",
                    {{"x-special/gnome-copied-files", "cut\nfile:///a%20b\nfile:///c\n"}, {"text/html", "<b>x</b>"}},
                    std::nullopt,
                    "/a b\n/c",
                    {{"x-special/gnome-copied-files", "cut\nfile:///a%20b\nfile:///c\n"}}},
        FormatsCase{"files_without_kept_bytes_offer_both_lists",
                    "files",
                    "file:///a%20b\nfile:///c",
                    {},
                    std::nullopt,
                    "/a b\n/c",
                    {{"x-special/gnome-copied-files", "copy\nfile:///a%20b\nfile:///c"},
                     {"text/uri-list", "file:///a%20b\r\nfile:///c\r\n"}}},
        FormatsCase{"files_that_list_nothing", "files", "no uris", {}, "The entry lists no files", "", {}},
        FormatsCase{"an_image_still_goes_its_own_way",
                    "image",
                    "x",
                    {{"text/html", "<b>x</b>"}},
                    "Use copy_image_to_clipboard for images",
                    "",
                    {}},
        FormatsCase{"an_unknown_type", "Files", "file:///a", {}, "Unknown content type", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty string is written as it is, not refused.
TEST_F(CommandsCopy, AnEmptyTextIsWritten) {
  ASSERT_TRUE(copy_to_clipboard(flags, "", "text", opener()).has_value());
  EXPECT_EQ(clipboard->text(), "");
  expect_flag_raised_then_dropped();
}

TEST_F(CommandsCopy, AnImageIsWrittenAtItsDecodedSize) {
  clipboard::RgbaImage image = solid_image(5, 3, {9, 8, 7, 6});
  // Changing one byte makes the image non-uniform, so the pixel comparison would catch a wrong row
  // or channel order.
  image.pixels[0] = 200;
  // The two zeros are not the written size: the check below expects 5 by 3, as decoded from the
  // PNG.
  const Status status = copy_image_to_clipboard(flags, png_base64(image), 0, 0, opener());
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(flag_when_opened, true);
  const std::optional<clipboard::RgbaImage> written = clipboard->image();
  ASSERT_TRUE(written);
  EXPECT_EQ(written->width, 5u);
  EXPECT_EQ(written->height, 3u);
  EXPECT_EQ(written->pixels, image.pixels);
  expect_flag_raised_then_dropped();
}

// One row per way a copy can fail: the answer, and a clipboard left alone
// (or, for a refused write, as the library left it).
struct Failure {
  std::string name;
  // Runs the command under test with the fixture's flags and whichever opener the row chooses.
  std::function<Status(const CaptureFlagsHandle&, ClipboardOpener)> command;
  // Optional; when set, it runs on the fake before the command, for example to make it refuse
  // writes.
  std::function<void(FakeClipboard&)> prepare;
  std::function<bool(const std::string&)> message_ok;
  // Empty means the fixture's recording opener is used.
  ClipboardOpener replace_opener;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Failure& c, std::ostream* out) { *out << c.name; }

// Exact match, for messages the command builds itself.
std::function<bool(const std::string&)> is(std::string expected) {
  return [expected](const std::string& message) { return message == expected; };
}
// Substring match, for decode errors whose full wording can carry extra detail.
std::function<bool(const std::string&)> contains(std::string part) {
  return [part](const std::string& message) { return message.find(part) != std::string::npos; };
}

// Fails in the normal way, through the Result, rather than by throwing.
const ClipboardOpener kNoDisplay = [] {
  return Result<std::shared_ptr<clipboard::Clipboard>>(fail("cannot open display :9"));
};
// Throws instead of returning, to check that the flag still comes down when the opener blows up.
const ClipboardOpener kOpenerThrows = []() -> Result<std::shared_ptr<clipboard::Clipboard>> {
  throw std::runtime_error("clipboard service crashed");
};

// A valid 2 by 2 PNG, used by the image rows that must get past decoding and fail later.
std::string valid_png() { return png_base64(solid_image(2, 2, {1, 2, 3, 4})); }

class CommandsCopyFails : public CommandsCopy, public ::testing::WithParamInterface<Failure> {};

TEST_P(CommandsCopyFails, WithTheRightMessageAndTheFlagDroppedAfterwards) {
  const Failure& c = GetParam();
  if (c.prepare) c.prepare(*clipboard);
  // The row's own opener, when it has one, replaces the recording opener, so flag_when_opened is
  // not checked in this test.
  const Status status = c.command(flags, c.replace_opener ? c.replace_opener : opener());
  ASSERT_FALSE(status.has_value());
  EXPECT_TRUE(c.message_ok(status.error())) << status.error();
  // Both a failure before the write and a write the fake refused must leave the seeded text and no
  // image.
  EXPECT_EQ(clipboard->text(), "before");
  EXPECT_FALSE(clipboard->image());
  // Even a failed command leaves the flag up when it returns, and the reset still lowers it.
  expect_flag_raised_then_dropped();
}

// The reset runs after the command has returned: it keeps the flags alive
// for as long as it needs them, whoever else lets go of them first (the
// sanitizers see a reset that wrote to freed flags), and then lets go.
TEST_F(CommandsCopy, TheResetKeepsTheFlagsItLowersAlive) {
  ASSERT_TRUE(copy_to_clipboard(flags, "x", "text", opener()).has_value());
  // A weak_ptr watches the flags without keeping them alive.
  const std::weak_ptr<CaptureFlags> watched = flags;
  // Once the fixture drops its handle, only the pending reset can still own the flags, so expiry
  // means the reset ran and let go.
  flags.reset();
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!watched.expired() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(watched.expired()) << "hung: the reset never ran";
}

const auto copy_text = [](std::string content, std::string type) {
  // content and type are captured by value, because the table rows outlive the lambdas' arguments.
  return [content, type](const CaptureFlagsHandle& flags, ClipboardOpener open) {
    return copy_to_clipboard(flags, content, type, open);
  };
};
const auto copy_image = [](std::string content) {
  return [content](const CaptureFlagsHandle& flags, ClipboardOpener open) {
    return copy_image_to_clipboard(flags, content, 0, 0, open);
  };
};
// The fake refuses every write with this message, which the command must pass on unchanged.
const auto refuse = [](FakeClipboard& clipboard) { clipboard.refuse_writes("selection owner refused"); };

// The dispatcher answers the exception; the flag must still come down.
TEST_F(CommandsCopy, AThrowingClipboardLeavesItForTheCallerAndTheFlagDropped) {
  // The exception leaves copy_to_clipboard untouched, and the clipboard keeps "before".
  EXPECT_THROW((void)copy_to_clipboard(flags, "x", "text", kOpenerThrows), std::runtime_error);
  EXPECT_EQ(clipboard->text(), "before");
  expect_flag_raised_then_dropped();
}

// Capitalised and empty content types are both unknown. A line break inside the base64 is rejected
// with its own message. Valid base64 that is not a PNG fails as "not a PNG image". The first 40
// base64 characters of a valid PNG decode to 30 bytes, which fail in the PNG decoder.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandsCopyFails,
    ::testing::Values(
        Failure{"TextClipboardCannotOpen", copy_text("x", "text"), {}, is("cannot open display :9"), kNoDisplay},
        Failure{"ImageClipboardCannotOpen", copy_image(valid_png()), {}, is("cannot open display :9"), kNoDisplay},
        Failure{"ContentTypeImage", copy_text("x", "image"), {}, is("Use copy_image_to_clipboard for images"), {}},
        Failure{"ContentTypeCapitalised", copy_text("x", "Text"), {}, is("Unknown content type"), {}},
        Failure{"ContentTypeEmpty", copy_text("x", ""), {}, is("Unknown content type"), {}},
        Failure{"TextWriteRefused", copy_text("x", "text"), refuse, is("selection owner refused"), {}},
        Failure{"ImageWriteRefused", copy_image(valid_png()), refuse, is("selection owner refused"), {}},
        Failure{"NotBase64", copy_image("not base64!"), {}, contains("Invalid base64"), {}},
        Failure{"Base64WithLineBreak", copy_image("iVBO\nRw0K"), {}, contains("line break"), {}},
        Failure{"Base64OfText", copy_image("aGVsbG8="), {}, contains("not a PNG image"), {}},
        Failure{"TruncatedPng", copy_image(valid_png().substr(0, 40)), {}, contains("PNG decode"), {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::commands
