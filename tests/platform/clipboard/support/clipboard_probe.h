// A plain X connection for tests: who owns CLIPBOARD, and a way to cut
// another client off the server.
#pragma once

#include <memory>

#include "platform/linux/clipboard/xlib.h"
#include "shell/result.h"
#include "support/child_process.h"

namespace orvane::test_support {

class ClipboardProbe {
 public:
  static Result<std::unique_ptr<ClipboardProbe>> open();
  ~ClipboardProbe();

  Window owner();
  // Waits until CLIPBOARD belongs to a window other than `previous`.
  orvane::Status wait_for_new_owner(Window previous, Deadline deadline);
  // Makes the server close the connection that created `window`.
  void kill_client_of(Window window);

 private:
  Display* display_ = nullptr;
  Atom clipboard_ = None;
};

}  // namespace orvane::test_support
