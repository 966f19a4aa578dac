#include "clipboard/monitor.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include "clipboard/payload.h"
#include "clipboard/poller.h"

namespace orvane::clipboard {
namespace {

// However a clipboard's wait behaves (one that returns at once for a change
// already seen, say), the monitor never polls faster than this.
constexpr std::chrono::milliseconds kMinimumGap{25};

// The edge towards the page: a failed emission loses that one announcement
// and no other; the content stays remembered so it is not sent again and
// again.
void announce(const shell::AppHandle& app, const shell::Json& payload) {
  try {
    app->emit(kClipboardChangedEvent, payload);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane: clipboard announcement lost: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "orvane: clipboard announcement lost\n");
  }
}

// One round: poll, announce, then wait for the clipboard to change.
void poll_and_wait(const shell::AppHandle& app, Clipboard& clipboard, ClipboardPoller& poller) {
  const auto polled_at = std::chrono::steady_clock::now();
  for (const shell::Json& payload : poller.poll(clipboard)) announce(app, payload);
  clipboard.wait_for_change(kPollInterval);
  const auto since_poll = std::chrono::steady_clock::now() - polled_at;
  if (since_poll < kMinimumGap) std::this_thread::sleep_for(kMinimumGap - since_poll);
}

// The monitor thread's entry: nothing escapes it. A round that fails half-way
// (the clipboard threw, memory ran out) leaves the poller's state as it was,
// so after a pause the next round starts over.
void run_monitor(const shell::AppHandle& app, Clipboard& clipboard) noexcept {
  ClipboardPoller poller;
  for (;;) {
    try {
      poll_and_wait(app, clipboard, poller);
    } catch (...) {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
}

}  // namespace

Status start_clipboard_monitor(shell::AppHandle app, std::shared_ptr<Clipboard> clipboard) {
  if (!app || !clipboard) return fail("clipboard monitor: no application or no clipboard");
  try {
    std::thread([app = std::move(app), clipboard = std::move(clipboard)]() noexcept {
      run_monitor(app, *clipboard);
    }).detach();
  } catch (const std::system_error& error) {
    return fail(std::string("clipboard monitor: cannot start its thread: ") + error.what());
  }
  return {};
}

}  // namespace orvane::clipboard
