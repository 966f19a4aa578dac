#include "platform/linux/keys/x11_keys_display.h"

namespace orvane::x11_keys {

Display* gtk_x_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(display);
}

unsigned int x_modifier_mask(Display* display, uint32_t modifiers) {
  unsigned int mask = 0;
  if (modifiers & (1u << 0)) mask |= ControlMask;
  if (modifiers & (1u << 1)) mask |= ShiftMask;
  if (modifiers & (1u << 2)) {
    const unsigned int alt = XkbKeysymToModifiers(display, XK_Alt_L);
    mask |= alt != 0 ? alt : Mod1Mask;
  }
  if (modifiers & (1u << 3)) {
    const unsigned int super = XkbKeysymToModifiers(display, XK_Super_L);
    mask |= super != 0 ? super : Mod4Mask;
  }
  return mask;
}

unsigned int lock_modifier_masks(Display* display) {
  return LockMask | XkbKeysymToModifiers(display, XK_Num_Lock) | XkbKeysymToModifiers(display, XK_Scroll_Lock);
}

ErrorTrap::ErrorTrap() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }

ErrorTrap::~ErrorTrap() {
  if (!popped_) gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
}

int ErrorTrap::pop() {
  popped_ = true;
  return gdk_x11_display_error_trap_pop(gdk_display_get_default());
}

}  // namespace orvane::x11_keys
