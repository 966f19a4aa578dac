// Plain X windows made by a client of the test X server, standing in for
// another application's windows and for our own panel. Xlib stays inside
// the .cpp: its macros (None, Status, ...) clash with GoogleTest.
#pragma once

#include <memory>
#include <string>

namespace orvane::linux_tray::test {

class XWindows {
 public:
  explicit XWindows(const std::string& display);
  ~XWindows();
  bool ok() const;

  // A mapped window at (x, y) in `parent` (0: the root); returns its XID.
  unsigned long make(int x, int y, int width, int height, unsigned long parent = 0);
  // Marks `window` as a managed client (WM_STATE), as a window manager would.
  void set_wm_state(unsigned long window);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::linux_tray::test
