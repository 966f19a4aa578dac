#!/usr/bin/env python3
"""A small text-entry window for the end-to-end tests.

It maps one window with the WM_CLASS given on the command line, takes the
input focus, and reports on stdout, one line each:
  ready 0x<window id>
  key <keysym name> <modifier names joined by +, or "-">
  pasted <text>        after Ctrl+V (or Ctrl+Shift+V), what CLIPBOARD held
It runs until it is killed.
"""
import sys

from Xlib import X, XK, Xatom, display


def modifier_names(state):
    names = []
    for mask, name in ((X.ControlMask, 'ctrl'), (X.ShiftMask, 'shift'), (X.Mod1Mask, 'alt'), (X.Mod4Mask, 'super')):
        if state & mask:
            names.append(name)
    return '+'.join(names) or '-'


def main():
    wm_class = sys.argv[1] if len(sys.argv) > 1 else 'OrvaneTestEntry'
    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(
        100, 100, 300, 120, 0, screen.root_depth,
        background_pixel=screen.white_pixel,
        event_mask=X.KeyPressMask | X.FocusChangeMask | X.StructureNotifyMask | X.PropertyChangeMask)
    window.set_wm_class(wm_class.lower(), wm_class)
    window.set_wm_name('key recorder ' + wm_class)
    window.map()
    d.sync()
    # Wait to be mapped before taking the focus.
    while True:
        event = d.next_event()
        if event.type == X.MapNotify:
            break
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    print('ready 0x%x' % window.id, flush=True)

    clipboard = d.intern_atom('CLIPBOARD')
    utf8 = d.intern_atom('UTF8_STRING')
    target_property = d.intern_atom('ORVANE_TEST_PASTE')
    while True:
        event = d.next_event()
        if event.type == X.KeyPress:
            keysym = d.keycode_to_keysym(event.detail, 0)
            name = XK.keysym_to_string(keysym) or str(keysym)
            mods = modifier_names(event.state)
            print('key %s %s' % (name, mods), flush=True)
            if name == 'v' and event.state & X.ControlMask:
                window.convert_selection(clipboard, utf8, target_property, X.CurrentTime)
                d.flush()
        elif event.type == X.SelectionNotify:
            if event.property == X.NONE:
                print('pasted-nothing', flush=True)
                continue
            prop = window.get_full_property(target_property, X.AnyPropertyType)
            text = prop.value.decode('utf-8', 'replace') if prop and isinstance(prop.value, bytes) else ''
            print('pasted %s' % text, flush=True)


if __name__ == '__main__':
    main()
