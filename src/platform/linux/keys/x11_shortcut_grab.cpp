#include "platform/linux/keys/xlib.h"

#include "platform/linux/keys/x11_shortcut_grab.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "keys/accelerator.h"
#include "platform/linux/keys/x11_keys_display.h"

namespace orvane::x11_keys {
namespace {

void report(const std::string& line) {
  diagnostics::debug_log(line);
  fmt::print(stderr, "orvane: {}\n", line);
}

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

// The key that types `keysym` on the keyboard as it is mapped now. GDK's
// keymap is asked first: it is up to date when "keys-changed" is emitted,
// and prefers the key's unshifted level of the first group.
KeyCode keycode_for(Display* display, KeySym keysym) {
  if (keysym == NoSymbol) return 0;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  KeyCode best = 0;
  int best_rank = 1 << 30;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        static_cast<guint>(keysym), &keys, &count)) {
    for (gint i = 0; i < count; ++i) {
      const int rank = keys[i].group * 16 + keys[i].level;
      if (keys[i].keycode > 0 && keys[i].keycode < 256 && rank < best_rank) {
        best_rank = rank;
        best = static_cast<KeyCode>(keys[i].keycode);
      }
    }
    g_free(keys);
  }
  return best != 0 ? best : XKeysymToKeycode(display, keysym);
}

void on_keys_changed(GdkKeymap*, gpointer self) { static_cast<X11ShortcutGrab*>(self)->follow_keyboard_mapping(); }

GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  const auto* event = static_cast<const XEvent*>(xevent);
  return static_cast<X11ShortcutGrab*>(self)->handle(*event) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

}  // namespace

X11ShortcutGrab::X11ShortcutGrab() : display_(gtk_x_display()) {
  if (display_ == nullptr) return;
  gdk_window_add_filter(gdk_get_default_root_window(), filter, this);
  keys_changed_ = g_signal_connect(gdk_keymap_get_for_display(gdk_display_get_default()), "keys-changed",
                                   G_CALLBACK(on_keys_changed), this);
}

X11ShortcutGrab::~X11ShortcutGrab() {
  release();
  if (display_ == nullptr) return;
  gdk_window_remove_filter(gdk_get_default_root_window(), filter, this);
  if (keys_changed_ != 0)
    g_signal_handler_disconnect(gdk_keymap_get_for_display(gdk_display_get_default()), keys_changed_);
}

Status X11ShortcutGrab::grab_keys(unsigned int keycode, unsigned int modifiers) {
  ErrorTrap trap;
  const Window root = DefaultRootWindow(display_);
  for (const unsigned int variant : lock_variants(display_)) {
    XGrabKey(display_, keycode, modifiers | variant, root, False, GrabModeAsync, GrabModeAsync);
  }
  const int error = trap.pop();
  if (error == 0) return {};
  // Undo the variants that did succeed; the previous grab is untouched.
  ungrab(display_, keycode, modifiers);
  if (error == BadAccess) return fail("is in use by another application");
  return fail("cannot be registered (X error " + std::to_string(error) + ")");
}

void X11ShortcutGrab::follow_keyboard_mapping() {
  if (!grabbed_ || display_ == nullptr) return;
  const KeyCode keycode = keycode_for(display_, XStringToKeysym(grabbed_->combination.key.c_str()));
  const unsigned int modifiers = x_modifier_mask(display_, grabbed_->combination.modifiers);
  if (keycode == grabbed_->keycode && modifiers == grabbed_->modifiers) return;
  const std::string label = keys::accelerator_label(grabbed_->combination);
  ungrab(display_, grabbed_->keycode, grabbed_->modifiers);
  if (keycode == 0) {
    report(fmt::format("global shortcut: {} has no key on the new keyboard layout", label));
    grabbed_->keycode = 0;
    return;
  }
  if (auto grabbed = grab_keys(keycode, modifiers); !grabbed) {
    report(fmt::format("global shortcut: {} {} after the keyboard layout changed", label, grabbed.error()));
    grabbed_->keycode = 0;
    return;
  }
  grabbed_->keycode = static_cast<unsigned int>(keycode);
  grabbed_->modifiers = modifiers;
  held_ = false;
  diagnostics::debug_log(
      fmt::format("global shortcut: {} grabbed again on key {} after the keyboard layout changed", label, keycode));
}

Status X11ShortcutGrab::grab(const shell::Accelerator& combination, std::function<void()> on_press) {
  if (display_ == nullptr) return fail("cannot be registered: no X11 display");
  if (grabbed_ && grabbed_->combination == combination) {
    on_press_ = std::move(on_press);
    return {};
  }
  const KeyCode keycode = keycode_for(display_, XStringToKeysym(combination.key.c_str()));
  if (keycode == 0) return fail("cannot be registered: this keyboard has no such key");
  const unsigned int modifiers = x_modifier_mask(display_, combination.modifiers);
  if (auto grabbed = grab_keys(keycode, modifiers); !grabbed) return grabbed;
  if (grabbed_ && grabbed_->keycode != 0) ungrab(display_, grabbed_->keycode, grabbed_->modifiers);
  grabbed_ = Grabbed{keycode, modifiers, combination};
  on_press_ = std::move(on_press);
  held_ = false;
  return {};
}

void X11ShortcutGrab::release() {
  if (grabbed_ && grabbed_->keycode != 0 && display_ != nullptr)
    ungrab(display_, grabbed_->keycode, grabbed_->modifiers);
  grabbed_.reset();
  on_press_ = nullptr;
}

bool X11ShortcutGrab::handle(const _XEvent& event) {
  if (!grabbed_ || grabbed_->keycode == 0 || (event.type != KeyPress && event.type != KeyRelease)) return false;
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
