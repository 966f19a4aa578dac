#include "platform/linux/keys/xlib.h"

#include "platform/linux/keys/x11_shortcut_grab.h"

#include <vector>

#include "platform/linux/keys/x11_keys_display.h"

namespace orvane::x11_keys {
namespace {

// Every combination of the lock modifiers, so that NumLock or CapsLock being
// on does not stop the shortcut.
std::vector<unsigned int> lock_variants(Display* display) {
  const unsigned int locks = lock_modifier_masks(display);
  std::vector<unsigned int> variants{0};
  for (unsigned int bit = 1; bit != 0 && bit <= locks; bit <<= 1) {
    if ((locks & bit) == 0) continue;
    const size_t count = variants.size();
    for (size_t i = 0; i < count; ++i) variants.push_back(variants[i] | bit);
  }
  return variants;
}

void ungrab(Display* display, unsigned int keycode, unsigned int modifiers) {
  ErrorTrap trap;
  const Window root = DefaultRootWindow(display);
  for (const unsigned int variant : lock_variants(display)) XUngrabKey(display, keycode, modifiers | variant, root);
  (void)trap.pop();
}

GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  const auto* event = static_cast<const XEvent*>(xevent);
  return static_cast<X11ShortcutGrab*>(self)->handle(*event) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

}  // namespace

X11ShortcutGrab::X11ShortcutGrab() : display_(gtk_x_display()) {
  if (display_ != nullptr) gdk_window_add_filter(gdk_get_default_root_window(), filter, this);
}

X11ShortcutGrab::~X11ShortcutGrab() {
  release();
  if (display_ != nullptr) gdk_window_remove_filter(gdk_get_default_root_window(), filter, this);
}

Status X11ShortcutGrab::grab(const shell::Accelerator& combination, std::function<void()> on_press) {
  if (display_ == nullptr) return fail("cannot be registered: no X11 display");
  if (grabbed_ && grabbed_->combination == combination) {
    on_press_ = std::move(on_press);
    return {};
  }
  const KeySym keysym = XStringToKeysym(combination.key.c_str());
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_, keysym);
  if (keycode == 0) return fail("cannot be registered: this keyboard has no such key");
  const unsigned int modifiers = x_modifier_mask(display_, combination.modifiers);

  ErrorTrap trap;
  const Window root = DefaultRootWindow(display_);
  for (const unsigned int variant : lock_variants(display_)) {
    XGrabKey(display_, keycode, modifiers | variant, root, False, GrabModeAsync, GrabModeAsync);
  }
  const int error = trap.pop();
  if (error != 0) {
    // Undo the variants that did succeed; the previous grab is untouched.
    ungrab(display_, keycode, modifiers);
    if (error == BadAccess) return fail("is in use by another application");
    return fail("cannot be registered (X error " + std::to_string(error) + ")");
  }
  if (grabbed_) ungrab(display_, grabbed_->keycode, grabbed_->modifiers);
  grabbed_ = Grabbed{keycode, modifiers, combination};
  on_press_ = std::move(on_press);
  held_ = false;
  return {};
}

void X11ShortcutGrab::release() {
  if (grabbed_ && display_ != nullptr) ungrab(display_, grabbed_->keycode, grabbed_->modifiers);
  grabbed_.reset();
  on_press_ = nullptr;
}

bool X11ShortcutGrab::handle(const _XEvent& event) {
  if (!grabbed_ || (event.type != KeyPress && event.type != KeyRelease)) return false;
  const XKeyEvent& key = event.xkey;
  const unsigned int relevant = key.state & ~lock_modifier_masks(display_) &
                                (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
  if (key.keycode != grabbed_->keycode || (event.type == KeyPress && relevant != grabbed_->modifiers)) return false;
  if (event.type == KeyRelease) {
    held_ = false;
    return true;
  }
  if (held_) return true;  // the key repeating while held down
  held_ = true;
  // The handler may replace this very grab; run a copy.
  if (auto on_press = on_press_) on_press();
  return true;
}

}  // namespace orvane::x11_keys
