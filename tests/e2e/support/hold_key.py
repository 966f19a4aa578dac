#!/usr/bin/env python3
"""Holds a key combination the way another application's shortcut does: a
passive grab on the root window. Arguments: modifier names (ctrl, shift, alt,
super) and a key name, e.g. `hold_key.py ctrl alt k`. Prints "held" once the
grab is in place (or "refused" when someone else has it), then runs until it
is killed."""
import sys

from Xlib import X, XK, display, error

MASKS = {'ctrl': X.ControlMask, 'shift': X.ShiftMask, 'alt': X.Mod1Mask, 'super': X.Mod4Mask}


def main():
    *mods, key = sys.argv[1:]
    d = display.Display()
    root = d.screen().root
    keycode = d.keysym_to_keycode(XK.string_to_keysym(key))
    mask = 0
    for m in mods:
        mask |= MASKS[m]
    catcher = error.CatchError(error.BadAccess)
    root.grab_key(keycode, mask, False, X.GrabModeAsync, X.GrabModeAsync, onerror=catcher)
    d.sync()
    print('refused' if catcher.get_error() else 'held', flush=True)
    while True:
        d.next_event()


if __name__ == '__main__':
    main()
