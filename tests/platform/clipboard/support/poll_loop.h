// The monitor's loop, run in a test against a real clipboard: wait for a
// change (at most one poll interval), poll, until something is announced or
// a deadline passes.
#pragma once

#include <chrono>
#include <vector>

#include "clipboard/monitor.h"
#include "clipboard/poller.h"
#include "support/child_process.h"

namespace orvane::test_support {

// The announcements of the first poll that made any; empty when none came
// before `deadline`.
inline std::vector<shell::Json> poll_until_announced(clipboard::ClipboardPoller& poller,
                                                     clipboard::Clipboard& clipboard, Deadline deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    clipboard.wait_for_change(clipboard::kPollInterval);
    std::vector<shell::Json> announced;
    for (const auto& capture : poller.poll(clipboard)) announced.push_back(capture.payload());
    if (!announced.empty()) return announced;
  }
  return {};
}

// Polls for `span`, for content that must not be announced.
inline std::vector<shell::Json> poll_for(clipboard::ClipboardPoller& poller, clipboard::Clipboard& clipboard,
                                         std::chrono::milliseconds span) {
  return poll_until_announced(poller, clipboard, deadline_in(span));
}

}  // namespace orvane::test_support
