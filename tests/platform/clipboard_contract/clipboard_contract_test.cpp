// The contract both clipboard services keep, one table of cases run against
// each: the X11 service with an X client of our own as the owner, the
// Wayland service with the Wayland test owner. A rule that drifts apart
// between the two fails here for the one that drifted.

// Before any X header: Xlib's macros (ButtonPress, Status) break the core's headers.
#include "support/poll_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <thread>

#include "clipboard/secret_hint.h"
#include "platform/linux/clipboard/x11_clipboard.h"
#include "platform/linux/wayland_clipboard/wayland_clipboard.h"
#include "support/child_process.h"
#include "support/png_files.h"
#include "support/test_owner.h"

// Set in build_paths.cpp.
extern const char* const orvane_wayland_test_owner_path;

namespace orvane::test_support {
namespace {

using namespace std::chrono_literals;

// Long enough for a retry after a stalled read (1.5 s, then 5 s).
constexpr auto kPatience = 20s;

template <class Check>
bool eventually(Check check, std::chrono::milliseconds every = 20ms) {
  const auto give_up = deadline_in(kPatience);
  while (std::chrono::steady_clock::now() < give_up) {
    if (check()) return true;
    std::this_thread::sleep_for(every);
  }
  return false;
}

enum class Backend { X11, Wayland };

// What an owner offers: type and bytes, in order.
struct Offer {
  std::vector<std::pair<std::string, std::string>> types;
  bool ignore_first = false;
};

// An owner on one backend; quits when destroyed or told to.
class Owner {
 public:
  virtual ~Owner() = default;
  virtual void quit() = 0;
};

class X11Owner final : public Owner {
 public:
  explicit X11Owner(std::unique_ptr<TestOwner> owner) : owner_(std::move(owner)) {}
  void quit() override { owner_.reset(); }

 private:
  std::unique_ptr<TestOwner> owner_;
};

class WaylandOwner final : public Owner {
 public:
  WaylandOwner(ChildProcess process, std::vector<std::string> files)
      : process_(std::move(process)), files_(std::move(files)) {}
  ~WaylandOwner() override {
    for (const auto& file : files_) ::unlink(file.c_str());
  }
  void quit() override { process_.kill(); }

 private:
  ChildProcess process_;
  std::vector<std::string> files_;
};

// Reads the owner's output until `line` comes.
bool wait_for_line(ChildProcess& owner, const std::string& line) {
  std::string seen;
  const auto give_up = deadline_in(kPatience);
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd readable{owner.stdout_fd(), POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    char c;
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

Result<std::unique_ptr<Owner>> start_owner(Backend backend, const Offer& offer) {
  if (backend == Backend::X11) {
    std::map<std::string, TestOwner::Answer> answers;
    for (const auto& [type, data] : offer.types) answers[type] = {type, data};
    auto owner = TestOwner::start(std::move(answers),
                                  offer.ignore_first ? TestOwner::Mode::IgnoresFirstRequest : TestOwner::Mode::Answers);
    if (!owner) return fail(owner.error());
    return std::make_unique<X11Owner>(std::move(*owner));
  }
  // Every value goes through a file: values may hold NULs and line ends.
  std::vector<std::string> argv{orvane_wayland_test_owner_path};
  if (offer.ignore_first) argv.push_back("--ignore-first");
  std::vector<std::string> files;
  for (const auto& [type, data] : offer.types) {
    char path[] = "/tmp/orvane-contract-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return fail("cannot make a file for the owner");
    const bool written = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ::close(fd);
    files.emplace_back(path);
    if (!written) return fail("cannot write the owner's file");
    argv.push_back(type + ":@" + path);
  }
  auto process = ChildProcess::spawn(argv, {.stdout_pipe = true});
  if (!process) return fail(process.error());
  if (!wait_for_line(*process, "ready")) return fail("hung: the Wayland owner never took the clipboard");
  return std::make_unique<WaylandOwner>(std::move(*process), std::move(files));
}

// The names each backend gives plain UTF-8 text.
std::string text_type(Backend backend) { return backend == Backend::X11 ? "UTF8_STRING" : "text/plain;charset=utf-8"; }

class ClipboardContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::X11) {
      auto opened = x11_clipboard::open_x11_clipboard();
      ASSERT_TRUE(opened) << opened.error();
      clipboard_ = std::move(*opened);
    } else {
      auto opened = wayland_clipboard::open_wayland_clipboard();
      ASSERT_TRUE(opened) << opened.error().message;
      clipboard_ = std::move(*opened);
    }
  }

  // Starts an owner and waits until the service has seen it.
  std::unique_ptr<Owner> own(const Offer& offer) {
    const uint64_t before = clipboard_->change_serial();
    auto owner = start_owner(GetParam(), offer);
    EXPECT_TRUE(owner) << owner.error();
    if (!owner) return nullptr;
    EXPECT_TRUE(eventually([&] { return clipboard_->change_serial() != before; })) << "hung: no change seen";
    return std::move(*owner);
  }

  void quit(Owner& owner) {
    const uint64_t before = clipboard_->change_serial();
    owner.quit();
    EXPECT_TRUE(eventually([&] { return clipboard_->change_serial() != before; })) << "hung: the quit was not seen";
  }

  std::shared_ptr<clipboard::Clipboard> clipboard_;
};

struct HintCase {
  const char* name;
  const char* value;
  size_t value_size;
  bool secret;
};

TEST_P(ClipboardContract, EveryHintNameAndItsValuesAreRead) {
  const HintCase values[] = {
      {"secret", "secret", 6, true},
      {"secret and a newline", "secret\n", 7, true},
      {"secret and a NUL", "secret\0", 7, true},
      {"another word", "public", 6, false},
      {"secret inside a longer word", "secretive", 9, false},
  };
  for (std::string_view hint : clipboard::kSecretHintTypes) {
    for (const HintCase& c : values) {
      SCOPED_TRACE(std::string(hint) + " = " + c.name);
      auto owner = own({{{text_type(GetParam()), "hunter2"}, {std::string(hint), std::string(c.value, c.value_size)}}});
      ASSERT_TRUE(owner);
      EXPECT_EQ(clipboard_->is_marked_secret(), c.secret);
      // Gone, and seen to be gone, before the next owner comes: its leaving
      // must not be taken for the next one's arrival.
      quit(*owner);
    }
  }
}

TEST_P(ClipboardContract, AnOwnerThatIgnoresTheFirstRequestIsReadAtTheRetry) {
  auto owner = own({{{text_type(GetParam()), "second time lucky"}}, /*ignore_first=*/true});
  ASSERT_TRUE(owner);
  const uint64_t serial = clipboard_->change_serial();
  auto first = clipboard_->get_text();
  EXPECT_FALSE(first) << "the ignored request was answered";
  EXPECT_FALSE(clipboard_->read_report(serial).settled) << "a stalled read must be read again";
  std::string read;
  EXPECT_TRUE(eventually(
      [&] {
        read = clipboard_->get_text().value_or("");
        return !read.empty();
      },
      200ms))
      << "hung: the owner was never asked again";
  EXPECT_EQ(read, "second time lucky");
}

TEST_P(ClipboardContract, AMegabyteWrittenInOneGoArrivesWhole) {
  std::string text(1 << 20, 'x');
  for (size_t i = 0; i < text.size(); i += 4096) text[i] = static_cast<char>('a' + (i / 4096) % 26);
  auto owner = own({{{text_type(GetParam()), text}}});
  ASSERT_TRUE(owner);
  auto read = clipboard_->get_text();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->size(), text.size());
  EXPECT_TRUE(*read == text) << "the content differs";
}

TEST_P(ClipboardContract, APngDeclaringAHugeSizeIsRefusedFromItsHeader) {
  const auto bomb = png_declaring(23170, 23170);
  auto owner = own({{{"image/png", std::string(bomb.begin(), bomb.end())}}});
  ASSERT_TRUE(owner);
  const uint64_t serial = clipboard_->change_serial();
  auto image = clipboard_->get_image();
  ASSERT_FALSE(image);
  EXPECT_NE(image.error().find("23170x23170"), std::string::npos) << image.error();
  const auto report = clipboard_->read_report(serial);
  EXPECT_TRUE(report.settled);
  ASSERT_EQ(report.refusals.size(), 1u);
  EXPECT_NE(report.refusals[0].find("23170x23170"), std::string::npos) << report.refusals[0];
}

TEST_P(ClipboardContract, OtherTargetsAreReadAsOfferedAndOnlyWhenOffered) {
  // HTML in UTF-16 with its byte-order mark, as some browsers offer it; a
  // file list with its CRLF line ends.
  const std::string html("\xFF\xFE<\0b\0>\0", 8);
  const std::string uris = "file:///tmp/a%20b\r\nfile:///tmp/c\r\n";
  auto owner = own({{{text_type(GetParam()), "a b"}, {"text/html", html}, {"text/uri-list", uris}}});
  ASSERT_TRUE(owner);
  EXPECT_EQ(clipboard_->get_format("text/html").value_or(std::nullopt), std::optional(html));
  EXPECT_EQ(clipboard_->get_format("text/uri-list").value_or(std::nullopt), std::optional(uris));
  auto absent = clipboard_->get_format("x-special/gnome-copied-files");
  ASSERT_TRUE(absent) << absent.error();
  EXPECT_EQ(*absent, std::nullopt);
  EXPECT_TRUE(clipboard_->read_report(clipboard_->change_serial()).settled);
}

TEST_P(ClipboardContract, AnOwnerThatQuitsTakesItsContentAlong) {
  auto owner = own({{{text_type(GetParam()), "gone with its owner"}}});
  ASSERT_TRUE(owner);
  ASSERT_EQ(clipboard_->get_text().value_or(""), "gone with its owner");
  // Nothing was kept (as after a skipped copy): the clipboard empties.
  clipboard_->keep_when_owner_quits(std::nullopt, clipboard_->change_serial());
  const uint64_t before = clipboard_->change_serial();
  owner->quit();
  ASSERT_TRUE(eventually([&] { return clipboard_->change_serial() != before; })) << "hung: the quit was not seen";
  EXPECT_FALSE(clipboard_->get_text()) << "an owner that quit was still read";
}

INSTANTIATE_TEST_SUITE_P(Backends, ClipboardContract, ::testing::Values(Backend::X11, Backend::Wayland),
                         [](const auto& info) { return info.param == Backend::X11 ? "X11" : "Wayland"; });

}  // namespace
}  // namespace orvane::test_support
