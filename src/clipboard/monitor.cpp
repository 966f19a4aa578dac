#include "clipboard/monitor.h"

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

void wait_for_next_poll(Clipboard& clipboard, std::chrono::steady_clock::time_point last_poll) {
  try {
    clipboard.wait_for_change(kPollInterval);
  } catch (...) {
    std::this_thread::sleep_for(kPollInterval);
  }
  const auto since_last = std::chrono::steady_clock::now() - last_poll;
  if (since_last < kMinimumGap) std::this_thread::sleep_for(kMinimumGap - since_last);
}

void run_monitor(const shell::AppHandle& app, Clipboard& clipboard, const AnnounceHook& before_announcing) noexcept {
  ClipboardPoller poller;
  auto last_poll = std::chrono::steady_clock::now();
  for (;;) {
    wait_for_next_poll(clipboard, last_poll);
    last_poll = std::chrono::steady_clock::now();
    try {
      for (const shell::Json& payload : poller.poll(clipboard)) {
        // A failed emission loses that one announcement; the content stays
        // remembered so it is not sent again and again.
        // Holding the content is an optimisation; failing it must not cost
        // the announcement.
        try {
          if (before_announcing) before_announcing(payload);
        } catch (...) {
        }
        try {
          app->emit(kClipboardChangedEvent, payload);
        } catch (...) {
        }
      }
    } catch (...) {
      // The poll failed half-way (the clipboard threw, memory ran out); the
      // poller kept its state, so the next poll starts over.
    }
  }
}

}  // namespace

Status start_clipboard_monitor(shell::AppHandle app, std::shared_ptr<Clipboard> clipboard,
                               AnnounceHook before_announcing) {
  if (!app || !clipboard) return fail("clipboard monitor: no application or no clipboard");
  try {
    std::thread([app = std::move(app), clipboard = std::move(clipboard),
                 before_announcing = std::move(before_announcing)]() noexcept {
      run_monitor(app, *clipboard, before_announcing);
    }).detach();
  } catch (const std::system_error& error) {
    return fail(std::string("clipboard monitor: cannot start its thread: ") + error.what());
  }
  return {};
}

}  // namespace orvane::clipboard
