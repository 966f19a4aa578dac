#include "clipboard/monitor.h"

#include <thread>

#include <gtest/gtest.h>

#include "clipboard/payload.h"
#include "fake_clipboard.h"
#include "support/fake_shell.h"

namespace orvane::clipboard {
namespace {

using namespace std::chrono_literals;
using test_support::FakeApp;
using test_support::FakeClipboard;

// The monitor thread never ends; each test gets its own fakes, which the
// thread keeps alive.
constexpr auto kDeadline = 10s;

TEST(ClipboardMonitor, AnnouncesWhatIsOnTheClipboardAndThenEachChange) {
  auto app = std::make_shared<FakeApp>();
  auto clipboard = std::make_shared<FakeClipboard>();
  clipboard->offer("already there");
  ASSERT_TRUE(start_clipboard_monitor(app, clipboard).has_value());

  std::vector<test_support::Emitted> events = app->wait_for_events(1, kDeadline);
  ASSERT_EQ(events.size(), 1u) << "hung: no announcement";
  EXPECT_EQ(events[0].event, kClipboardChangedEvent);
  EXPECT_EQ(events[0].payload["content"], "already there");

  clipboard->offer("copied later");
  events = app->wait_for_events(2, kDeadline);
  ASSERT_EQ(events.size(), 2u) << "hung: change not announced";
  EXPECT_EQ(events[1].payload["content"], "copied later");
}

TEST(ClipboardMonitor, SurvivesAClipboardAndAnEventChannelThatThrow) {
  auto app = std::make_shared<FakeApp>();
  auto clipboard = std::make_shared<FakeClipboard>();
  clipboard->throw_on_reads(2);
  app->throw_on_emits(1);
  clipboard->offer("first");
  ASSERT_TRUE(start_clipboard_monitor(app, clipboard).has_value());

  // The thrown reads cost two polls; the thrown emission loses "first".
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (app->emit_attempts() < 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(app->emit_attempts(), 1) << "hung: the monitor stopped polling";
  EXPECT_EQ(clipboard->text_reads(), 3);

  clipboard->offer("second");
  const std::vector<test_support::Emitted> events = app->wait_for_events(1, kDeadline);
  ASSERT_EQ(events.size(), 1u) << "hung: the monitor stopped announcing";
  EXPECT_EQ(events[0].payload["content"], "second");
}

TEST(ClipboardMonitor, RefusesToStartWithoutAClipboard) {
  EXPECT_FALSE(start_clipboard_monitor(std::make_shared<FakeApp>(), nullptr).has_value());
}

}  // namespace
}  // namespace orvane::clipboard
