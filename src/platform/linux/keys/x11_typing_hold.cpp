#include "platform/linux/keys/xlib.h"

#include "platform/linux/keys/x11_typing_hold.h"

#include <fmt/format.h>

#include "diagnostics/debug_log.h"

namespace orvane::x11_keys {
namespace {

Bool is_key_event(Display*, XEvent* event, XPointer) { return event->type == KeyPress || event->type == KeyRelease; }

}  // namespace

struct TypingHoldFilter {
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* hold = static_cast<TypingHold*>(self);
    const auto* event = static_cast<const XEvent*>(xevent);
    if (!hold->holding_ || (event->type != KeyPress && event->type != KeyRelease)) return GDK_FILTER_CONTINUE;
    hold->held_.push_back({.keycode = event->xkey.keycode, .press = event->type == KeyPress});
    return GDK_FILTER_REMOVE;
  }
};

TypingHold::~TypingHold() { release(); }

bool TypingHold::grab() {
  const int status =
      XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  grabbed_ = status == GrabSuccess;
  return grabbed_;
}

bool TypingHold::start() {
  if (holding_) return grabbed_;
  held_.clear();
  if (!grab()) {
    diagnostics::debug_log("paste: the keyboard is grabbed by another client; typing is not held back");
    return false;
  }
  holding_ = true;
  // A filter on no window in particular sees every event, before GTK.
  gdk_window_add_filter(nullptr, &TypingHoldFilter::filter, this);
  XSync(display_, False);
  diagnostics::debug_log("paste: typing held until the paste has arrived");
  return true;
}

void TypingHold::pause() {
  if (!grabbed_) return;
  // While the keyboard is not ours, the server must serve no other client:
  // a key faked by one (XTest) would go straight to the focused window, ahead
  // of the paste key, and skip the hold. Nothing below waits on another client.
  XGrabServer(display_);
  server_grabbed_ = true;
  XUngrabKeyboard(display_, CurrentTime);
  grabbed_ = false;
}

void TypingHold::ungrab_server() {
  if (!server_grabbed_) return;
  XUngrabServer(display_);
  server_grabbed_ = false;
  XFlush(display_);
}

void TypingHold::resume() {
  if (holding_) {
    // The synthetic keys must have been delivered before the grab returns.
    XSync(display_, False);
    if (!grab())
      diagnostics::debug_log("paste: the keyboard could not be grabbed again; typing is no longer held back");
  }
  ungrab_server();
}

void TypingHold::release() {
  if (!holding_) return;
  pause();
  // Key events already read from the connection are still queued in Xlib;
  // pull them through the filter before it goes.
  XSync(display_, False);
  XEvent event;
  while (XCheckIfEvent(display_, &event, &is_key_event, nullptr)) {
    held_.push_back({.keycode = event.xkey.keycode, .press = event.type == KeyPress});
  }
  holding_ = false;
  gdk_window_remove_filter(nullptr, &TypingHoldFilter::filter, this);
  for (const HeldKey& key : held_) XTestFakeKeyEvent(display_, key.keycode, key.press ? True : False, CurrentTime);
  XSync(display_, False);
  // Keys another client fakes from now on follow the replayed ones.
  ungrab_server();
  if (!held_.empty())
    diagnostics::debug_log(fmt::format("paste: {} key events typed after the choice replayed", held_.size()));
  held_.clear();
}

}  // namespace orvane::x11_keys
