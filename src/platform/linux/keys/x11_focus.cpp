#include "platform/linux/keys/xlib.h"

#include "platform/linux/keys/focus_kept.h"
#include "platform/linux/keys/x11_focus.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/keys/x11_keys_display.h"

namespace orvane::x11_keys {
namespace {

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

Window active_window_hint(Display* display) {
  const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  ErrorTrap trap;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &raw);
  std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
  if (trap.pop() != 0 || status != Success || type != XA_WINDOW || format != 32 || count != 1) return None;
  // Format-32 properties come back as arrays of long.
  return static_cast<Window>(reinterpret_cast<const unsigned long*>(data.get())[0]);
}

struct ClassHint {
  std::string klass;
  std::string instance;
};

// WM_CLASS of `window`, or nothing when it has none.
std::optional<ClassHint> wm_class(Display* display, Window window) {
  XClassHint hint{};
  ErrorTrap trap;
  const int found = XGetClassHint(display, window, &hint);
  std::unique_ptr<char, XFreeDeleter> name(hint.res_name);
  std::unique_ptr<char, XFreeDeleter> klass(hint.res_class);
  if (trap.pop() != 0 || found == 0) return std::nullopt;
  return ClassHint{.klass = klass ? klass.get() : (name ? name.get() : ""), .instance = name ? name.get() : ""};
}

// _NET_WM_PID of `window`; 0 when unset or unreadable.
uint64_t wm_pid(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  ErrorTrap trap;
  const int status =
      XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &raw);
  std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
  if (trap.pop() != 0 || status != Success || type != XA_CARDINAL || format != 32 || count != 1) return 0;
  return static_cast<uint64_t>(reinterpret_cast<const unsigned long*>(data.get())[0]);
}

shell::ForeignWindow describe(Display* display, Window window, ClassHint hint) {
  return shell::ForeignWindow{.id = window,
                              .wm_class = std::move(hint.klass),
                              .wm_instance = std::move(hint.instance),
                              .pid = wm_pid(display, window)};
}

bool window_exists(Display* display, Window window) {
  XWindowAttributes attributes{};
  ErrorTrap trap;
  const int ok = XGetWindowAttributes(display, window, &attributes);
  return trap.pop() == 0 && ok != 0;
}

Window parent_of(Display* display, Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  ErrorTrap trap;
  const int ok = XQueryTree(display, window, &root, &parent, &children, &count);
  std::unique_ptr<Window, XFreeDeleter> owned(children);
  if (trap.pop() != 0 || ok == 0 || parent == root) return None;
  return parent;
}

}  // namespace

std::optional<shell::ForeignWindow> focused_foreign_window(Display* display,
                                                           const std::function<bool(Window)>& is_own) {
  Window window = active_window_hint(display);
  if (window == None) {
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
  }
  const Window root = DefaultRootWindow(display);
  // PointerRoot is 1: the focus follows the pointer, there is no one window.
  if (window == None || window == PointerRoot || window == root) return std::nullopt;
  for (Window at = window; at != None; at = parent_of(display, at)) {
    if (is_own(at)) return std::nullopt;
    if (auto hint = wm_class(display, at)) return describe(display, at, std::move(*hint));
  }
  return describe(display, window, {});
}

std::optional<shell::ForeignWindow> window_as_now(Display* display, Window window) {
  if (!window_exists(display, window)) return std::nullopt;
  return describe(display, window, wm_class(display, window).value_or(ClassHint{}));
}

bool give_focus(Display* display, Window window) {
  XWindowAttributes attributes{};
  {
    ErrorTrap trap;
    const int ok = XGetWindowAttributes(display, window, &attributes);
    if (trap.pop() != 0 || ok == 0) return false;
  }
  if (attributes.map_state != IsViewable) return false;

  // A window manager moves the focus on _NET_ACTIVE_WINDOW (source 2: a
  // pager-like tool acting for the user); without one the message is unheard.
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = 2;
  message.xclient.data.l[1] = CurrentTime;
  ErrorTrap trap;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  return trap.pop() == 0;
}

}  // namespace orvane::x11_keys

namespace orvane::x11_keys {

bool x_focus_within(unsigned long xid) {
  Display* display = gtk_x_display();
  if (display == nullptr || xid == 0) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot) return false;
  // A focused child of the window (a widget's own X window) counts too.
  for (Window at = focus; at != None; at = parent_of(display, at)) {
    if (at == xid) return true;
  }
  return false;
}

}  // namespace orvane::x11_keys
