/*
 * Owns one Xlib connection for as long as the object lives. make creates and maps a plain window
 * and waits until the server reports it mapped. set_wm_state writes WM_STATE and flushes, so other
 * X clients see the property before the call returns.
 */
#include "x_windows.h"

#include <X11/Xlib.h>

namespace orvane::linux_tray::test {

struct XWindows::Impl {
  Display* display = nullptr;
};

XWindows::XWindows(const std::string& display) : impl_(std::make_unique<Impl>()) {
  impl_->display = XOpenDisplay(display.c_str());
}

XWindows::~XWindows() {
  if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

bool XWindows::ok() const { return impl_->display != nullptr; }

unsigned long XWindows::make(int x, int y, int width, int height, unsigned long parent) {
  Display* d = impl_->display;
  const Window window =
      XCreateSimpleWindow(d, parent != 0 ? parent : DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0xffffff);
  // StructureNotify is selected before mapping so the MapNotify that the loop below waits for
  // cannot be missed.
  XSelectInput(d, window, StructureNotifyMask);
  XMapWindow(d, window);
  for (XEvent e;;) {
    // Blocks until MapNotify arrives, so the window can take clicks as soon as make returns.
    XWindowEvent(d, window, StructureNotifyMask, &e);
    if (e.type == MapNotify) break;
  }
  return window;
}

void XWindows::set_wm_state(unsigned long window) {
  Display* d = impl_->display;
  const Atom wm_state = XInternAtom(d, "WM_STATE", False);
  const long state[2] = {1 /* NormalState */, 0};
  XChangeProperty(d, window, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
  // Waits for the server, so the property is in place before a pointer source looks for it.
  XSync(d, False);
}

}  // namespace orvane::linux_tray::test
