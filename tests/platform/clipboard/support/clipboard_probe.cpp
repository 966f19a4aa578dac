/*
 * Opens a separate X connection so tests can see who owns CLIPBOARD, poll until that owner
 * changes, and make the server drop another client, without going through the service under test.
 */
#include "support/clipboard_probe.h"

#include <thread>

namespace orvane::test_support {

Result<std::unique_ptr<ClipboardProbe>> ClipboardProbe::open() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return fail("the probe cannot open the display");
  auto probe = std::make_unique<ClipboardProbe>();
  probe->display_ = display;
  probe->clipboard_ = XInternAtom(display, "CLIPBOARD", False);
  return probe;
}

ClipboardProbe::~ClipboardProbe() {
  if (display_) XCloseDisplay(display_);
}

Window ClipboardProbe::owner() { return XGetSelectionOwner(display_, clipboard_); }

orvane::Status ClipboardProbe::wait_for_new_owner(Window previous, Deadline deadline) {
  for (;;) {
    const Window now = owner();
    // None counts as no owner yet, so a cleared selection does not end the wait.
    if (now != None && now != previous) return {};
    if (std::chrono::steady_clock::now() >= deadline) return fail("hung: the clipboard owner did not change");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ClipboardProbe::kill_client_of(Window window) {
  XKillClient(display_, window);
  XSync(display_, False);
}

}  // namespace orvane::test_support
