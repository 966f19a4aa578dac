// The Wayland clipboard service against a real compositor (headless sway):
// reading what wl-copy and our own test owner offer, writing what wl-paste
// reads back, keeping the clipboard after its owner quits, and the secret
// hint.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <future>
#include <mutex>
#include <thread>

#include "image/png.h"
#include "platform/linux/wayland_clipboard/wayland_clipboard.h"
#include "platform/linux/wayland_clipboard/wayland_primary_watcher.h"
#include "support/child_process.h"
#include "support/png_files.h"
#include "support/sway_compositor.h"
#include "support/test_images.h"

// Set in build_paths.cpp.
extern const char* const orvane_wayland_test_owner_path;
// Path of the X selection owner script, run through python3 as the compositor's user in the
// XWayland case below.
extern const char* const orvane_x_primary_owner_path;

namespace orvane::test_support {
namespace {

using namespace std::chrono_literals;

// One bound for every wait in these tests; a wait that runs past it fails with a "hung" message
// instead of blocking the run.
constexpr auto kPatience = 10s;

// Polls `check` until it holds or the patience runs out.
template <class Check>
bool eventually(Check check) {
  // Checked every 20 ms, so a 10 s patience gives the check about 500 tries.
  const auto give_up = deadline_in(kPatience);
  while (std::chrono::steady_clock::now() < give_up) {
    if (check()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// An empty type leaves the choice of type to wl-paste; --no-newline keeps the output byte-for-byte
// comparable with what was copied.
Result<std::string> wl_paste(const std::string& type = "") {
  std::vector<std::string> argv{"wl-paste", "--no-newline"};
  if (!type.empty()) {
    argv.push_back("--type");
    argv.push_back(type);
  }
  // No input is fed, and the same patience bounds the call, so a silent owner cannot stall the
  // test.
  return run_and_capture(argv, "", deadline_in(kPatience));
}

// Reads the owner's output until `line` comes; false when it does not come
// within the patience.
bool wait_for_line(ChildProcess& owner, const std::string& line) {
  // Holds the partial line read so far; a newline either matches it against `line` or clears it.
  std::string seen;
  const auto give_up = deadline_in(kPatience);
  while (std::chrono::steady_clock::now() < give_up) {
    // The 100 ms poll timeout lets the loop recheck the deadline even while the owner prints
    // nothing.
    pollfd readable{owner.stdout_fd(), POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    char c;
    // One byte at a time, so nothing past the wanted line is consumed; a later wait on the same
    // pipe still sees the following lines. A short read means the owner closed its output, so the
    // line can no longer come.
    if (::read(owner.stdout_fd(), &c, 1) != 1) return false;
    if (c != '\n') {
      seen += c;
    } else if (seen == line) {
      return true;
    } else {
      seen.clear();
    }
  }
  return false;
}

// Starts an owner process and waits until the clipboard is its own.
Result<ChildProcess> start_owner(std::vector<std::string> argv) {
  // The owner prints "ready" only after the compositor has confirmed its selection, so once this
  // returns the clipboard is the owner's.
  auto owner = ChildProcess::spawn(argv, {.stdout_pipe = true});
  if (!owner) return owner;
  if (!wait_for_line(*owner, "ready")) return fail("hung: the owner never took the clipboard");
  return owner;
}

// With --foreground wl-copy stays running as the owner, so a test can kill it to make the owner
// quit.
Result<ChildProcess> wl_copy_foreground(const std::string& text, const std::string& type = "") {
  std::vector<std::string> argv{"wl-copy", "--foreground"};
  if (!type.empty()) {
    argv.push_back("--type");
    argv.push_back(type);
  }
  auto copier = ChildProcess::spawn(argv, {.stdin_pipe = true});
  if (!copier) return copier;
  // The text goes through stdin; a failed feed is returned as an error instead of a copier that
  // offers nothing.
  if (auto fed = copier->feed_stdin(text, deadline_in(kPatience)); !fed) return fail(fed.error());
  return copier;
}

class WaylandClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 1500 ms read deadline keeps the silent-owner tests well inside the 10 s patience.
    auto opened = wayland_clipboard::open_wayland_clipboard({.read_deadline = 1500ms});
    ASSERT_TRUE(opened) << opened.error().message;
    clipboard_ = std::move(*opened);
  }

  // Waits until the service has seen a new selection, then reads its text.
  Result<std::string> text_after(uint64_t serial) {
    // Waiting for the serial to move past the one taken before the copy keeps the read from
    // returning the previous selection.
    if (!eventually([&] { return clipboard_->change_serial() != serial; })) return fail("no new selection seen");
    return clipboard_->get_text();
  }

  std::shared_ptr<clipboard::Clipboard> clipboard_;
};

TEST_F(WaylandClipboard, ReadsTextCopiedInAnotherApplication) {
  // Multi-byte sequences and an embedded newline must come back unchanged.
  const std::string text = "gr\xC3\xBC\xC3\x9F dich \xE2\x9C\x93\nline two";
  const uint64_t before = clipboard_->change_serial();
  auto copier = wl_copy_foreground(text);
  ASSERT_TRUE(copier) << copier.error();
  auto read = text_after(before);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, text);
  // wl-copy offers no hint and no image type, so neither is reported.
  EXPECT_FALSE(clipboard_->is_marked_secret());
  EXPECT_FALSE(clipboard_->get_image());
}

TEST_F(WaylandClipboard, InvalidUtf8IsRepaired) {
  const uint64_t before = clipboard_->change_serial();
  // The owner offers only the UTF-8 text type, whose value holds an incomplete multi-byte sequence
  // between "a" and "z".
  auto owner = start_owner({orvane_wayland_test_owner_path, "text/plain;charset=utf-8:a\xE2\x82z"});
  ASSERT_TRUE(owner) << owner.error();
  auto read = text_after(before);
  ASSERT_TRUE(read) << read.error();
  // Only the broken sequence is replaced; the bytes around it survive.
  EXPECT_EQ(*read, "a\xEF\xBF\xBDz");
}

TEST_F(WaylandClipboard, ReadsAPngImageAndKeepsTheOwnersFile) {
  const auto image = make_test_image(37, 21);
  const std::string png = png_bytes(image);
  const uint64_t before = clipboard_->change_serial();
  auto copier = wl_copy_foreground(png, "image/png");
  ASSERT_TRUE(copier) << copier.error();
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before; }));
  auto read = clipboard_->get_image();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->width, 37u);
  EXPECT_EQ(read->height, 21u);
  EXPECT_EQ(read->pixels, image.pixels);
  // offered_png returns the owner's own bytes, not a re-encoding of the decoded pixels.
  auto offered = clipboard_->offered_png();
  ASSERT_TRUE(offered);
  EXPECT_EQ(std::string(offered->begin(), offered->end()), png);
}

TEST_F(WaylandClipboard, WrittenTextAndImagesAreWhatOthersPaste) {
  // Once set_text succeeds, another client can paste the text at once, with no wait.
  ASSERT_TRUE(clipboard_->set_text("from the history \xE2\x9C\x93"));
  auto pasted = wl_paste();
  ASSERT_TRUE(pasted) << pasted.error();
  EXPECT_EQ(*pasted, "from the history \xE2\x9C\x93");
  // Reading back what we own comes from memory.
  EXPECT_EQ(clipboard_->get_text().value_or(""), "from the history \xE2\x9C\x93");

  // Noisy pixels compress poorly, so the PNG is sizeable; comparing decoded pixels avoids relying
  // on a particular encoder output.
  const auto image = make_test_image(64, 48, /*noisy=*/true);
  ASSERT_TRUE(clipboard_->set_image(image));
  auto png = wl_paste("image/png");
  ASSERT_TRUE(png) << png.error();
  auto decoded = image::decode_png(std::span(reinterpret_cast<const uint8_t*>(png->data()), png->size()));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST_F(WaylandClipboard, WrittenFormatsAreOfferedBesideTheTextByteForByte) {
  const std::string html = "<b>bold</b> \xC3\xA9";
  const std::string uris = "file:///tmp/a%20b\r\nfile:///tmp/c\r\n";
  // The plain text differs from the URI list on purpose, so each type is shown to carry its own
  // value.
  ASSERT_TRUE(clipboard_->set_text_with_formats("/tmp/a b\n/tmp/c",
                                                {{"text/html", std::make_shared<const std::string>(html)},
                                                 {"text/uri-list", std::make_shared<const std::string>(uris)}}));
  EXPECT_EQ(wl_paste("text/html").value_or("<none>"), html);
  EXPECT_EQ(wl_paste("text/uri-list").value_or("<none>"), uris);
  EXPECT_EQ(wl_paste().value_or("<none>"), "/tmp/a b\n/tmp/c");
  // Reading back what we own comes from memory.
  EXPECT_EQ(clipboard_->get_format("text/html").value_or(std::nullopt), std::optional(html));
  // The value_or fallback tells a failed read apart from a successful read that found the type not
  // offered (nullopt).
  EXPECT_EQ(clipboard_->get_format("image/png").value_or(std::string("read failed")), std::nullopt);
}

TEST_F(WaylandClipboard, ALargeImageCrossesWhole) {
  // A full-screen noisy image makes a PNG of several megabytes; it must arrive complete and decode
  // to the same pixels.
  const auto image = make_test_image(1920, 1080, /*noisy=*/true);
  ASSERT_TRUE(clipboard_->set_image(image));
  auto png = wl_paste("image/png");
  ASSERT_TRUE(png) << png.error();
  auto decoded = image::decode_png(std::span(reinterpret_cast<const uint8_t*>(png->data()), png->size()));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST_F(WaylandClipboard, KeepsWhatWasCapturedAfterTheOwnerQuits) {
  const uint64_t before = clipboard_->change_serial();
  auto copier = wl_copy_foreground("survives its owner");
  ASSERT_TRUE(copier) << copier.error();
  // The capture must be read before it can be kept.
  ASSERT_EQ(text_after(before).value_or(""), "survives its owner");
  // As the monitor does once it has announced the copy.
  clipboard_->keep_when_owner_quits(
      clipboard::Clipboard::KeptContent{.text = std::make_shared<const std::string>("survives its owner")},
      clipboard_->change_serial());
  // Killing wl-copy makes its selection go away; the service then offers the kept text itself.
  copier->kill();
  std::string pasted;
  // Retried because taking over after the quit happens asynchronously; `pasted` holds the last
  // attempt for the failure message.
  EXPECT_TRUE(eventually([&] {
    pasted = wl_paste().value_or("");
    return pasted == "survives its owner";
  })) << "pasted: "
      << pasted;

  // Until someone copies again.
  const uint64_t kept = clipboard_->change_serial();
  auto next = wl_copy_foreground("the next copy");
  ASSERT_TRUE(next) << next.error();
  // A new copy replaces the kept content in the service and for other clients.
  EXPECT_EQ(text_after(kept).value_or(""), "the next copy");
  EXPECT_EQ(wl_paste().value_or(""), "the next copy");
}

TEST_F(WaylandClipboard, KeepsAnImageAfterItsOwnerQuits) {
  const std::string png = png_bytes(make_test_image(20, 10));
  const uint64_t before = clipboard_->change_serial();
  auto copier = wl_copy_foreground(png, "image/png");
  ASSERT_TRUE(copier) << copier.error();
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before; }));
  ASSERT_TRUE(clipboard_->get_image());
  // The kept PNG is the owner's own bytes, so what others paste afterwards must equal `png`
  // exactly.
  clipboard_->keep_when_owner_quits(clipboard::Clipboard::KeptContent{.png = clipboard_->offered_png()},
                                    clipboard_->change_serial());
  copier->kill();
  EXPECT_TRUE(eventually([&] { return wl_paste("image/png").value_or("") == png; }));
}

TEST_F(WaylandClipboard, AnOlderCaptureNeverStandsInForALaterCopy) {
  const uint64_t before = clipboard_->change_serial();
  auto first = wl_copy_foreground("captured");
  ASSERT_TRUE(first) << first.error();
  ASSERT_EQ(text_after(before).value_or(""), "captured");
  // The capture is tied to this serial; a later selection must not revive it.
  clipboard_->keep_when_owner_quits(
      clipboard::Clipboard::KeptContent{.text = std::make_shared<const std::string>("captured")},
      clipboard_->change_serial());
  // A copy that was never captured (say, made while capture was paused)
  // whose owner then quits leaves the clipboard empty.
  const uint64_t kept = clipboard_->change_serial();
  auto second = wl_copy_foreground("never captured");
  ASSERT_TRUE(second) << second.error();
  // Waiting for the serial to move proves the service has seen the second copy before its owner is
  // killed.
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != kept; }));
  const uint64_t before_quit = clipboard_->change_serial();
  second->kill();
  // The quit seen, a read comes after the round that would have offered
  // the older capture: it finds the clipboard empty.
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before_quit; })) << "hung: the quit was not seen";
  // Both the service and other clients find nothing, not "captured".
  EXPECT_FALSE(clipboard_->get_text()) << "an older capture was offered";
  EXPECT_FALSE(wl_paste()) << "an older capture was served";
}

TEST_F(WaylandClipboard, SecretHintsAreRead) {
  struct Case {
    const char* name;
    std::vector<std::string> owner;
  };
  // A hint with value "secret", and a hint that is offered but never answered, must both mark the
  // selection secret.
  const Case cases[] = {
      {"hint says secret", {orvane_wayland_test_owner_path, "text/plain:hunter2", "x-kde-passwordManagerHint:secret"}},
      // An owner that offers the hint and never answers it is taken at its word.
      {"hint never answered",
       {orvane_wayland_test_owner_path, "text/plain:hunter2", "--hang", "x-kde-passwordManagerHint"}},
  };
  for (const auto& c : cases) {
    // Names the failing case in the output, since both cases share the loop body.
    SCOPED_TRACE(c.name);
    const uint64_t before = clipboard_->change_serial();
    auto owner = start_owner(c.owner);
    ASSERT_TRUE(owner) << owner.error();
    ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before; }));
    EXPECT_TRUE(clipboard_->is_marked_secret());
    // The monitor keeps nothing of a secret: the clipboard stays empty once
    // its owner quits.
    clipboard_->keep_when_owner_quits(std::nullopt, clipboard_->change_serial());
    const uint64_t before_quit = clipboard_->change_serial();
    owner->kill();
    ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before_quit; }))
        << "hung: the quit was not seen";
    EXPECT_FALSE(clipboard_->get_text()) << "a secret was offered again";
    EXPECT_FALSE(wl_paste()) << "a secret was served again";
  }
  // A hint that says anything else is no secret.
  const uint64_t before = clipboard_->change_serial();
  // Starting this owner takes the clipboard from any previous one, which then leaves on its own.
  auto plain = start_owner({orvane_wayland_test_owner_path, "text/plain:ordinary", "x-kde-passwordManagerHint:public"});
  ASSERT_TRUE(plain) << plain.error();
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before; }));
  EXPECT_FALSE(clipboard_->is_marked_secret());
}

TEST_F(WaylandClipboard, ASilentOwnerCostsOneBoundedReadAndNeverHoldsUpAWrite) {
  const uint64_t before = clipboard_->change_serial();
  // The owner offers the text type but never answers it, keeping the pipe open.
  auto owner = start_owner({orvane_wayland_test_owner_path, "--hang", "text/plain;charset=utf-8"});
  ASSERT_TRUE(owner) << owner.error();
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before; }));

  // Runs on its own thread because the read blocks on the silent owner.
  auto read = std::async(std::launch::async, [&] { return clipboard_->get_text(); });
  // The "asked" line proves the read is now waiting on the owner before the write starts.
  ASSERT_TRUE(wait_for_line(*owner, "asked text/plain;charset=utf-8")) << "hung: the owner was never asked";
  // Copying back while the read waits: the write goes first and ends the read.
  ASSERT_TRUE(clipboard_->set_text("chosen meanwhile"));
  EXPECT_EQ(read.wait_for(kPatience), std::future_status::ready) << "hung: the read never ended";
  EXPECT_FALSE(read.get());
  // The chosen text, not the silent owner's, is what others now paste.
  EXPECT_EQ(wl_paste().value_or(""), "chosen meanwhile");
}

TEST_F(WaylandClipboard, ASilentOwnerFailsTheReadAtTheDeadline) {
  const uint64_t before = clipboard_->change_serial();
  auto owner = start_owner({orvane_wayland_test_owner_path, "--hang", "text/plain;charset=utf-8"});
  ASSERT_TRUE(owner) << owner.error();
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before; }));
  auto read = std::async(std::launch::async, [&] { return clipboard_->get_text(); });
  // With the 1500 ms read deadline the read must end long before the 10 s patience.
  ASSERT_EQ(read.wait_for(kPatience), std::future_status::ready) << "hung: the read never ended";
  auto text = read.get();
  ASSERT_FALSE(text);
  // The error must say the owner did not send, not report some other failure.
  EXPECT_NE(text.error().find("did not send"), std::string::npos) << text.error();
}

// 65 KB that declare 23170 x 23170 pixels: refused from the header, before
// any pixel memory, and reported once for the log.
TEST_F(WaylandClipboard, APngDeclaringAHugeSizeIsRefusedFromItsHeader) {
  const auto bomb = png_declaring(23170, 23170);
  // mkstemp replaces the trailing Xs in place, giving a unique file for the owner to serve.
  char path[] = "/tmp/orvane-bomb-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bomb.data(), bomb.size()), static_cast<ssize_t>(bomb.size()));
  ::close(fd);
  const uint64_t before = clipboard_->change_serial();
  auto owner = start_owner({orvane_wayland_test_owner_path, std::string("image/png:@") + path});
  ::unlink(path);
  ASSERT_TRUE(owner) << owner.error();
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before; }));
  // Taken before the read so that the report is looked up for this very selection.
  const uint64_t serial = clipboard_->change_serial();
  auto image = clipboard_->get_image();
  ASSERT_FALSE(image);
  EXPECT_NE(image.error().find("23170x23170"), std::string::npos) << image.error();
  // The refusal is recorded once for this serial and the report counts as settled, so nothing will
  // retry it.
  const auto report = clipboard_->read_report(serial);
  EXPECT_TRUE(report.settled);
  ASSERT_EQ(report.refusals.size(), 1u);
  EXPECT_NE(report.refusals[0].find("23170x23170"), std::string::npos);
}

// An owner that answers every request, but only after 3.5 s: the first read
// stalls, is logged and remembered for a moment, and the retry gives the
// owner the whole read deadline, as a slow but steady owner gets on X11.
TEST(WaylandSlowOwner, IsLoggedAndCapturedAtTheRetry) {
  // Both are shared with the report callback, which can run on the service's thread; every access
  // is made under the mutex.
  auto lines = std::make_shared<std::vector<std::string>>();
  auto lines_mutex = std::make_shared<std::mutex>();
  auto opened = wayland_clipboard::open_wayland_clipboard({.report = [lines, lines_mutex](const std::string& line) {
    std::lock_guard lock(*lines_mutex);
    lines->push_back(line);
  }});
  ASSERT_TRUE(opened) << opened.error().message;
  std::shared_ptr<clipboard::Clipboard> clipboard = std::move(*opened);
  const uint64_t before = clipboard->change_serial();
  // Each answer starts only after 3.5 s, longer than the first read allows, so the first read
  // gives up.
  auto owner = start_owner({orvane_wayland_test_owner_path, "--slow", "3500", "text/plain;charset=utf-8:at last"});
  ASSERT_TRUE(owner) << owner.error();
  ASSERT_TRUE(eventually([&] { return clipboard->change_serial() != before; }));
  const uint64_t serial = clipboard->change_serial();
  // The first read stalls and fails, and the report stays unsettled so that a later read tries
  // again.
  EXPECT_FALSE(clipboard->get_text());
  EXPECT_FALSE(clipboard->read_report(serial).settled);
  {
    std::lock_guard lock(*lines_mutex);
    // Exactly one line logs the stall, naming the type that was not sent.
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_NE(lines->front().find("sent nothing of text/plain;charset=utf-8"), std::string::npos) << lines->front();
  }
  std::string read;
  const auto give_up = deadline_in(30s);
  // Retries every 200 ms for up to 30 s; the retry must wait long enough for the 3.5 s answer.
  while (read.empty() && std::chrono::steady_clock::now() < give_up) {
    read = clipboard->get_text().value_or("");
    if (read.empty()) std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(read, "at last") << "hung: the slow owner was never captured";
}

// A compositor that goes away is logged, the service says it is not
// connected (X11 then stands in), and its calls fail at once.
TEST(WaylandClipboardConnect, LosingTheCompositorIsLogged) {
  // A private compositor, so destroying it does not disturb the shared one the other tests use.
  auto sway = SwayCompositor::start();
  ASSERT_TRUE(sway) << sway.error();
  auto lines = std::make_shared<std::vector<std::string>>();
  auto lines_mutex = std::make_shared<std::mutex>();
  auto opened = wayland_clipboard::open_wayland_clipboard(
      {.display_name = (*sway)->socket(), .report = [lines, lines_mutex](const std::string& line) {
         std::lock_guard lock(*lines_mutex);
         lines->push_back(line);
       }});
  ASSERT_TRUE(opened) << opened.error().message;
  auto service = std::move(*opened);
  EXPECT_TRUE(service->connected());
  const uint64_t before = service->change_serial();
  std::this_thread::sleep_for(100ms);
  {
    // Opening says nothing (its thread once connected a second time beside
    // the first connection and said the clipboard was back).
    std::lock_guard lock(*lines_mutex);
    // Nothing is logged on a normal open.
    EXPECT_TRUE(lines->empty()) << lines->front();
  }
  // Destroys the compositor, so the service's connection drops.
  sway->reset();
  EXPECT_TRUE(eventually([&] { return !service->connected(); })) << "hung: the loss was never noticed";
  // Losing the compositor also counts as a selection change, so watchers see the clipboard go.
  EXPECT_NE(service->change_serial(), before);
  {
    std::lock_guard lock(*lines_mutex);
    ASSERT_FALSE(lines->empty());
    EXPECT_NE(lines->front().find("the Wayland clipboard is lost"), std::string::npos) << lines->front();
  }
  // Both calls fail instead of waiting, since there is nothing to talk to.
  EXPECT_FALSE(service->get_text());
  EXPECT_FALSE(service->set_text("nowhere to go"));
}

TEST(WaylandClipboardConnect, NoCompositorIsAnErrorOfItsKind) {
  // A socket path that cannot exist produces the NoCompositor kind, not a generic failure.
  auto opened = wayland_clipboard::open_wayland_clipboard({.display_name = "/nonexistent/wayland-9"});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, wayland_clipboard::ConnectFailure::NoCompositor);
}

// The primary selection watched through data control, as "Also keep
// selected text" uses it: what the watcher was told, on its own thread.
struct SelectionSeen {
  // Guards every field below, which the watcher's hooks write from its own thread.
  std::mutex mutex;
  std::vector<std::string> texts;
  std::vector<std::string> lines;
  // Counts calls to the wanted hook, proving a selection was considered even when nothing was
  // read.
  int asked = 0;
  // What the wanted hook answers; the test can flip it under the mutex.
  bool wanted = true;
  // Set once any selection arrives with a known owner.
  bool had_owner = false;
};

// Each hook captures the shared_ptr, so it stays valid as long as the watcher holds the hooks. No
// owner is ever ignored, so only `wanted` decides whether a selection is read.
clipboard::SelectionWatchHooks hooks_into(const std::shared_ptr<SelectionSeen>& seen) {
  return {
      .wanted =
          [seen] {
            std::lock_guard lock(seen->mutex);
            ++seen->asked;
            return seen->wanted;
          },
      .ignored = [](const clipboard::OwnerApp&) { return false; },
      .selected =
          [seen](std::string text, std::optional<clipboard::OwnerApp> owner) {
            std::lock_guard lock(seen->mutex);
            seen->texts.push_back(std::move(text));
            seen->had_owner = seen->had_owner || owner.has_value();
          },
      .report =
          [seen](const std::string& line) {
            std::lock_guard lock(seen->mutex);
            seen->lines.push_back(line);
          },
  };
}

Result<ChildProcess> select_text(const std::string& text, std::vector<std::string> extra = {}) {
  // --primary makes the owner set the primary selection instead of the clipboard.
  std::vector<std::string> argv{orvane_wayland_test_owner_path, "--primary"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  // Extra flags come before the text type; the value is served as UTF-8 text.
  argv.push_back("text/plain;charset=utf-8:" + text);
  return start_owner(argv);
}

TEST(WaylandPrimarySelection, ReadsSelectionsMadeAfterTheWatchStartsAndNotTheClipboard) {
  // Selected before the watch starts, so it must not be reported.
  auto before = select_text("selected before the watch");
  ASSERT_TRUE(before) << before.error();
  auto seen = std::make_shared<SelectionSeen>();
  auto watch = wayland_clipboard::watch_wayland_primary("", hooks_into(seen));
  ASSERT_TRUE(watch) << watch.error().message;
  // A clipboard copy is not a selection.
  auto copier = wl_copy_foreground("copied, not selected");
  ASSERT_TRUE(copier) << copier.error();
  auto after = select_text("selected while watched");
  ASSERT_TRUE(after) << after.error();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(seen->mutex);
    return !seen->texts.empty();
  })) << "hung: the selection was never read";
  // 22 is the byte length of "selected while watched"; waiting for the owner's "sent" line proves
  // the answer was written before the list is checked.
  ASSERT_TRUE(wait_for_line(*after, "sent text/plain;charset=utf-8 22"));
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->texts, std::vector<std::string>{"selected while watched"});
  // Data control does not say who owns a selection.
  EXPECT_FALSE(seen->had_owner);
}

TEST(WaylandPrimarySelection, NotWantedIsNotAskedForAndASilentOwnerDoesNotStopTheWatch) {
  auto seen = std::make_shared<SelectionSeen>();
  // Nothing is read while not wanted; `asked` still counts that the selection was considered.
  seen->wanted = false;
  auto watch = wayland_clipboard::watch_wayland_primary("", hooks_into(seen));
  ASSERT_TRUE(watch) << watch.error().message;
  auto unwanted = select_text("selected while not wanted");
  ASSERT_TRUE(unwanted) << unwanted.error();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(seen->mutex);
    return seen->asked > 0;
  })) << "hung: the settled selection was never considered";
  {
    std::lock_guard lock(seen->mutex);
    // Flipped only after the unwanted selection was considered, so that selection stays unread.
    seen->wanted = true;
    EXPECT_TRUE(seen->texts.empty());
  }
  // Asked for nothing: its next line would be a "sent".
  pollfd readable{unwanted->stdout_fd(), POLLIN, 0};
  // A zero timeout checks at once: the owner printed nothing after "ready", so no "sent" line and
  // no read.
  EXPECT_EQ(::poll(&readable, 1, 0), 0);

  // This owner offers the text but never answers; the next selection must still be read.
  auto silent = select_text("never sent", {"--hang", "text/plain;charset=utf-8"});
  ASSERT_TRUE(silent) << silent.error();
  // The watcher asked the silent owner, so it really did wait on it.
  ASSERT_TRUE(wait_for_line(*silent, "asked text/plain;charset=utf-8")) << "hung: the silent owner was never asked";
  auto next = select_text("selected after the silent one");
  ASSERT_TRUE(next) << next.error();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(seen->mutex);
    return !seen->texts.empty();
  })) << "hung: the watch stopped at the silent owner";
  std::lock_guard lock(seen->mutex);
  // Only the later selection arrives: the unwanted one was skipped and the silent one never sent.
  EXPECT_EQ(seen->texts, std::vector<std::string>{"selected after the silent one"});
}

// Orvane's own PRIMARY (a paste into a terminal) carries a marker type among
// its targets. Its panel is an X application: a sway with XWayland carries
// the X selection to data control with its targets as MIME types. Offered
// directly by a data control owner, and through XWayland by an X
// application, a user's selection is read and ours is not.
enum class SelectionFrom { DataControl, XWayland };

class OwnPrimarySelection : public ::testing::TestWithParam<SelectionFrom> {};

TEST_P(OwnPrimarySelection, IsNeverKeptWhileAnotherIsRead) {
  const bool through_x = GetParam() == SelectionFrom::XWayland;
  std::unique_ptr<SwayCompositor> with_xwayland;
  if (through_x) {
    // Only the XWayland case needs a compositor of its own, started with XWayland enabled.
    auto sway = SwayCompositor::start(true);
    ASSERT_TRUE(sway) << sway.error();
    with_xwayland = std::move(*sway);
  }
  auto select = [&](const std::string& text, bool ours) -> Result<ChildProcess> {
    if (!through_x)
      return select_text(
          text, ours ? std::vector{std::string(clipboard::kOwnSelectionType) + ":"} : std::vector<std::string>{});
    // env -i gives the X owner a clean environment holding only DISPLAY and HOME.
    std::vector<std::string> argv{"env",
                                  "-i",
                                  "DISPLAY=" + with_xwayland->x_display(),
                                  "HOME=/tmp",
                                  "/usr/bin/python3",
                                  orvane_x_primary_owner_path};
    if (ours) argv.push_back("--own");
    argv.push_back(text);
    // Run as the compositor's user, who alone may connect to its XWayland.
    return start_owner(SwayCompositor::as_its_user(argv));
  };
  auto seen = std::make_shared<SelectionSeen>();
  // An empty name means the shared compositor; the XWayland case watches its own socket.
  auto watch = wayland_clipboard::watch_wayland_primary(through_x ? with_xwayland->socket() : "", hooks_into(seen));
  ASSERT_TRUE(watch) << watch.error().message;

  auto own = select("pasted by us", true);
  ASSERT_TRUE(own) << own.error();
  // Waiting for `asked` proves our selection was seen before the user's replaces it.
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(seen->mutex);
    return seen->asked > 0;
  })) << "hung: our own selection was never considered";
  auto foreign = select("selected by the user", false);
  ASSERT_TRUE(foreign) << foreign.error();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(seen->mutex);
    return !seen->texts.empty();
  })) << "hung: the selection after ours was never read";
  {
    std::lock_guard lock(seen->mutex);
    EXPECT_EQ(seen->texts, std::vector<std::string>{"selected by the user"});
  }
  // Nothing of ours was even asked for (the owner leaves once the user's
  // selection took its place; all it said after "ready" is here).
  auto said = own->read_stdout(deadline_in(kPatience));
  ASSERT_TRUE(said) << "hung: " << said.error();
  EXPECT_EQ(said->find("sent"), std::string::npos) << "our own selection was read: " << *said;
}

INSTANTIATE_TEST_SUITE_P(WaylandPrimarySelection, OwnPrimarySelection,
                         ::testing::Values(SelectionFrom::DataControl, SelectionFrom::XWayland), [](const auto& info) {
                           // Gives each of the two instances a readable name.
                           return info.param == SelectionFrom::XWayland ? "ThroughXWayland" : "OfferedDirectly";
                         });

TEST(WaylandPrimarySelection, NoCompositorIsAnErrorOfItsKind) {
  // Empty hooks are enough, since the connection fails before any of them would be called.
  auto watch = wayland_clipboard::watch_wayland_primary("/nonexistent/wayland-9", {});
  ASSERT_FALSE(watch);
  EXPECT_EQ(watch.error().kind, wayland_clipboard::ConnectFailure::NoCompositor);
}

TEST(DataControlVersion, PrimaryNeedsAVersionThatTellsItAndNothingAboveWhatWeKnowIsBound) {
  using wayland_clipboard::ext_data_control;
  using wayland_clipboard::wlr_data_control;
  // One row per protocol, offered version and primary need; `bound` is the expected version, or
  // nullopt when nothing can be bound.
  struct Case {
    const wayland_clipboard::DataControlProtocol& protocol;
    uint32_t offered;
    bool with_primary;
    std::optional<uint32_t> bound;
  };
  // ext always binds 1. wlr binds 1 without primary; with primary it needs version 2, so an
  // offered 1 gives nullopt and an offered 7 is capped at 2.
  const Case cases[] = {
      {ext_data_control(), 1, false, 1}, {ext_data_control(), 1, true, 1},  {ext_data_control(), 4, true, 1},
      {wlr_data_control(), 1, false, 1}, {wlr_data_control(), 1, true, {}}, {wlr_data_control(), 2, false, 1},
      {wlr_data_control(), 2, true, 2},  {wlr_data_control(), 7, true, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wayland_clipboard::version_to_bind(c.protocol, c.offered, c.with_primary), c.bound)
        << c.protocol.manager_name << " offered at " << c.offered << (c.with_primary ? " with" : " without")
        << " the primary selection";
  }
}

}  // namespace
}  // namespace orvane::test_support
