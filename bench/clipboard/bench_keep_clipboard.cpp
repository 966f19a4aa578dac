// How fast the clipboard is readable again after its owner quits: xclip
// holds a text, the monitor's poller captures it, xclip is killed, and a
// second client waits until CLIPBOARD has an owner again and then reads it.
// On a private Xvfb; prints medians of 20.
// Usage: bench_keep_clipboard

// Before any X header: Xlib's macros (ButtonPress, Status) break the core's headers.
#include "support/poll_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "clipboard/poller.h"
#include "platform/linux/clipboard/x11_clipboard.h"
#include "support/clipboard_probe.h"
#include "support/xclip.h"
#include "support/xvfb_server.h"

using namespace orvane;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "bench_keep_clipboard: %s\n", message.c_str());
  test_support::kill_stray_children();
  std::exit(1);
}

}  // namespace

int main() {
  auto server = test_support::XvfbServer::start();
  if (!server) die(server.error());
  auto opened = x11_clipboard::open_x11_clipboard();
  if (!opened) die(opened.error());
  clipboard::Clipboard& clipboard = **opened;
  auto probe = test_support::ClipboardProbe::open();
  if (!probe) die(probe.error());
  clipboard::ClipboardPoller poller;

  // Baseline: how long another client takes to own the clipboard, from
  // xclip's start (process start, reading its input, taking ownership).
  std::vector<double> owned, readable, xclip_owns;
  for (int i = 0; i < 20; ++i) {
    const std::string text = "kept " + std::to_string(i);
    const auto copied_at = Clock::now();
    auto owner = test_support::XclipOwner::start(text);
    if (!owner) die(owner.error());
    xclip_owns.push_back(ms_since(copied_at));
    if (test_support::poll_until_announced(poller, clipboard, test_support::deadline_in(std::chrono::seconds(10)))
            .empty()) {
      die("hung: the copy was not captured");
    }
    const auto start = Clock::now();
    owner->reset();  // SIGKILL: the X server closes its connection
    while ((*probe)->owner() == None) {
      if (ms_since(start) > 5000) die("hung: nobody took the clipboard after its owner quit");
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    owned.push_back(ms_since(start));
    const auto read = test_support::xclip_read("UTF8_STRING", test_support::deadline_in(std::chrono::seconds(10)));
    if (!read || *read != text) die("the kept text read back wrong");
    readable.push_back(ms_since(start));
  }
  std::printf("owner killed -> CLIPBOARD owned again (median of 20):            %.2f ms\n", median(owned));
  std::printf("owner killed -> xclip -o returned the text (median of 20):       %.2f ms\n", median(readable));
  std::printf("  (the second figure includes starting xclip itself)\n");
  std::printf("baseline: xclip started -> it owns CLIPBOARD (median of 20):     %.2f ms\n", median(xclip_owns));
  opened->reset();
  server->reset();
  test_support::kill_stray_children();
  return 0;
}
