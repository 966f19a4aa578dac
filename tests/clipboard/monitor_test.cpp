#include "clipboard/monitor.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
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

// Each test gets its own fakes, which the monitor thread keeps alive; a test
// that needs the thread gone stops it.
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

// A clipboard whose wait returns at once and whose content always looks
// new (a broken owner, a platform quirk) must not turn the monitor into a
// busy loop.
TEST(ClipboardMonitor, NeverPollsFasterThanItsMinimumGap) {
  class RestlessClipboard : public FakeClipboard {
   public:
    uint64_t change_serial() override { return ++serial_; }
    void wait_for_change(std::chrono::milliseconds /*at_most*/) override {}

   private:
    std::atomic<uint64_t> serial_{0};
  };
  auto app = std::make_shared<FakeApp>();
  auto clipboard = std::make_shared<RestlessClipboard>();
  clipboard->offer("the same text");
  auto monitor = start_clipboard_monitor(app, clipboard);
  ASSERT_TRUE(monitor.has_value());
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (clipboard->text_reads() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(clipboard->text_reads(), 1) << "hung: the monitor never polled";
  const int before = clipboard->text_reads();
  std::this_thread::sleep_for(500ms);
  // One read per 25 ms at most, and a little slack.
  EXPECT_LE(clipboard->text_reads() - before, 500 / 25 + 2);
  // Stopped once the test has counted: the process then ends with the
  // monitor thread gone rather than in the middle of a poll.
  (*monitor)->stop();
}

// No display at start (the session is still coming up): the monitor says so
// once and keeps trying, and captures as soon as the clipboard opens.
TEST(ClipboardMonitor, AClipboardThatCannotBeOpenedAtStartIsTriedAgain) {
  auto app = std::make_shared<FakeApp>();
  auto clipboard = std::make_shared<FakeClipboard>();
  clipboard->offer("there all along");
  auto attempts = std::make_shared<std::atomic<int>>(0);
  auto lines = std::make_shared<std::vector<std::string>>();
  auto lines_mutex = std::make_shared<std::mutex>();
  ClipboardOpener open = [clipboard, attempts]() -> Result<std::shared_ptr<Clipboard>> {
    if (attempts->fetch_add(1) < 3) return fail("cannot open the X display \":9\"");
    return clipboard;
  };
  ASSERT_TRUE(start_clipboard_monitor(app, open, [lines, lines_mutex](const std::string& line) {
                std::lock_guard lock(*lines_mutex);
                lines->push_back(line);
              }).has_value());

  const std::vector<test_support::Emitted> events = app->wait_for_events(1, kDeadline);
  ASSERT_EQ(events.size(), 1u) << "hung: the clipboard was never opened again";
  EXPECT_EQ(events[0].payload["content"], "there all along");
  EXPECT_EQ(attempts->load(), 4);
  std::lock_guard lock(*lines_mutex);
  ASSERT_GE(lines->size(), 1u);
  EXPECT_EQ(lines->front(), "clipboard unavailable: cannot open the X display \":9\"");
  EXPECT_EQ(std::count(lines->begin(), lines->end(), lines->front()), 1) << "said at every attempt";
}

// Refused content (an image above the pixel limit, text with NULs) is told
// through the report, which the application writes to the log and stderr.
TEST(ClipboardMonitor, RefusedContentIsReported) {
  auto app = std::make_shared<FakeApp>();
  auto clipboard = std::make_shared<FakeClipboard>();
  clipboard->offer(std::string("a\0b", 3));
  auto lines = std::make_shared<std::vector<std::string>>();
  auto lines_mutex = std::make_shared<std::mutex>();
  ASSERT_TRUE(start_clipboard_monitor(
                  app, [clipboard]() -> Result<std::shared_ptr<Clipboard>> { return clipboard; },
                  [lines, lines_mutex](const std::string& line) {
                    std::lock_guard lock(*lines_mutex);
                    lines->push_back(line);
                  })
                  .has_value());
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    {
      std::lock_guard lock(*lines_mutex);
      if (!lines->empty()) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: the refusal was never reported";
    std::this_thread::sleep_for(20ms);
  }
  std::lock_guard lock(*lines_mutex);
  EXPECT_NE(lines->front().find("NUL"), std::string::npos) << lines->front();
  EXPECT_TRUE(app->wait_for_events(1, 0ms).empty()) << "refused content was announced";
}

// Where the clipboard reports its changes, the monitor sleeps once its reads
// have settled and polls only while one waits to be made again; elsewhere it
// polls every kPollInterval. Each case lists the waits the monitor asked for
// after each poll (the first poll follows the opening of the clipboard).
struct WaitCase {
  const char* name;
  bool reports_changes;
  int failed_reads;
  std::vector<std::chrono::milliseconds> waits;
};
void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class MonitorWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(MonitorWaits, FollowTheReportsAndTheRetries) {
  const WaitCase& c = GetParam();
  auto app = std::make_shared<FakeApp>();
  auto clipboard = std::make_shared<FakeClipboard>();
  clipboard->report_changes(c.reports_changes);
  clipboard->offer("copied");
  clipboard->fail_next_reads(c.failed_reads);
  auto monitor = start_clipboard_monitor(app, clipboard);
  ASSERT_TRUE(monitor.has_value());
  ASSERT_EQ(app->wait_for_events(1, kDeadline).size(), 1u) << "hung: no announcement";
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (clipboard->waits().size() < c.waits.size() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  std::vector<std::chrono::milliseconds> waits = clipboard->waits();
  ASSERT_GE(waits.size(), c.waits.size()) << "hung: the monitor never waited again";
  waits.resize(c.waits.size());
  EXPECT_EQ(waits, c.waits);

  // Stoppable in the middle of its longest wait.
  auto stopped = std::async(std::launch::async, [&] { (*monitor)->stop(); });
  EXPECT_EQ(stopped.wait_for(kDeadline), std::future_status::ready) << "hung: the monitor did not stop";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorWaits,
    ::testing::Values(WaitCase{"NoReportsPollsEveryInterval", false, 0, {kPollInterval, kPollInterval}},
                      WaitCase{"ReportsSleepOnceSettled", true, 0, {kIdleWait}},
                      WaitCase{"AFailedReadIsPolledUntilItSettles", true, 1, {kPollInterval, kIdleWait}}),
    [](const auto& info) { return std::string(info.param.name); });

// What each poll decided is told once per change, for the log.
TEST(ClipboardMonitor, TellsWhatItDecidedAboutEachChange) {
  auto app = std::make_shared<FakeApp>();
  auto clipboard = std::make_shared<FakeClipboard>();
  clipboard->offer("announced");
  auto lines = std::make_shared<std::vector<std::string>>();
  auto lines_mutex = std::make_shared<std::mutex>();
  auto monitor = start_clipboard_monitor(
      app, [clipboard]() -> Result<std::shared_ptr<Clipboard>> { return clipboard; }, {}, nullptr,
      [lines, lines_mutex](const std::string& line) {
        std::lock_guard lock(*lines_mutex);
        lines->push_back(line);
      });
  ASSERT_TRUE(monitor.has_value());
  ASSERT_EQ(app->wait_for_events(1, kDeadline).size(), 1u) << "hung: no announcement";
  clipboard->offer("a password", std::nullopt, /*secret=*/true);
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    {
      std::lock_guard lock(*lines_mutex);
      if (lines->size() >= 2) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: the secret was never decided";
    std::this_thread::sleep_for(10ms);
  }
  (*monitor)->stop();
  std::lock_guard lock(*lines_mutex);
  EXPECT_EQ(*lines, (std::vector<std::string>{"clipboard change 2: read, 1 new capture",
                                              "clipboard change 3: skipped as secret"}));
}

TEST(ClipboardMonitor, RefusesToStartWithoutAClipboard) {
  EXPECT_FALSE(start_clipboard_monitor(std::make_shared<FakeApp>(), std::shared_ptr<Clipboard>()).has_value());
}

}  // namespace
}  // namespace orvane::clipboard
