// System-wide pointer presses and motions for the panel's pointer monitor.
//
// A thread of its own watches XInput2 raw events (XI_RawButtonPress,
// XI_RawMotion) on the root window, over an X connection of its own, so it
// sees input whichever window gets it. Raw events carry no position: the
// thread asks the server where the pointer is and which top-level window is
// under it, and hands that to the main loop, where the event is passed on
// only when it goes to another application.
//
// "Goes to another application", by X11's own delivery rule: the server
// gives a press or a motion to the window under the pointer. The window under
// the pointer is found as the root's child that contains it (a window
// manager's frame, or the window itself without a window manager) and,
// inside it, the client window (the one carrying WM_STATE). The event is ours
// when `is_own_window` accepts either; otherwise, and when the pointer is over
// the bare root window, it goes to another application. Active pointer grabs
// are not considered: a press outside our window while our menu holds a grab
// counts as outside.
//
// Scroll-wheel buttons (4 to 7) are not presses: scrolling another window
// must not hide the panel. A plain warp of the pointer (XWarpPointer, or
// `xdotool mousemove`) produces no raw motion; relative device motion does.
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "shell/app.h"
#include "shell/result.h"

namespace orvane::linux_tray {

struct PointerSourceOptions {
  // The X display to watch; empty: $DISPLAY.
  std::string display;
  // Whether an X window id is one of our own windows (top-level or client).
  // Called on the main loop's thread. Empty: nothing is ours.
  std::function<bool(unsigned long xid)> is_own_window;
  // Root-window pixels per logical pixel (GDK's scale), read on the main
  // loop's thread for each event. Empty: 1.
  std::function<double()> scale;
  // Where handlers run; null: the default main context (the GTK main thread).
  GMainContext* context = nullptr;
};

class PointerSource {
 public:
  using Handler = std::function<void(const shell::PointerEvent&)>;

  // Connects, selects the raw events and starts the thread. Fails when the
  // display cannot be opened or has no XInput 2.
  static Result<std::unique_ptr<PointerSource>> start(PointerSourceOptions options);

  // Stops and joins the thread; pending events are dropped. Main thread.
  ~PointerSource();
  PointerSource(const PointerSource&) = delete;
  PointerSource& operator=(const PointerSource&) = delete;

  // Handlers run on the main loop for every press and motion that goes to
  // another application, in logical desktop pixels. Returns a non-zero id.
  uintptr_t add_handler(Handler handler);
  bool remove_handler(uintptr_t id);

  // False once the X connection has broken; the source then stays quiet.
  bool running() const;

  // Whether motions are watched (they are from the start). Every motion
  // anywhere on the desktop wakes the thread and asks the server where the
  // pointer is: while nothing of ours is shown, presses alone are watched.
  // Returns once the server has taken the change. Main thread.
  void set_motion_wanted(bool wanted);

  struct Shared;
  struct Connection;

 private:
  PointerSource() = default;

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<Connection> connection_;
  int wake_read_ = -1;
  int wake_write_ = -1;
  std::thread thread_;
  bool motion_wanted_ = true;
};

}  // namespace orvane::linux_tray
