#!/usr/bin/env python3
"""A small text-entry window for the end-to-end tests.

It maps one window with the WM_CLASS given on the command line, takes the
input focus, and reports on stdout, one line each:
  ready 0x<window id>
  key <keysym name> <modifier names joined by +, or "-">
  pasted <text>        after Ctrl+V (or Ctrl+Shift+V), what CLIPBOARD held;
                       after Shift+Insert, what PRIMARY held
With --slow-paste it waits 300 ms before asking for the selection, as a busy
application would, so keys typed meanwhile queue up before its content.
It runs until it is killed.
"""
import sys
import time

from Xlib import X, XK, Xatom, display


# Key symbol names ("Insert", "space") for keys that type no character.
KEYSYM_NAMES = {}
for _name, _value in vars(XK).items():
    if _name.startswith('XK_') and isinstance(_value, int):
        KEYSYM_NAMES.setdefault(_value, _name[3:])


def modifier_names(state):
    names = []
    for mask, name in ((X.ControlMask, 'ctrl'), (X.ShiftMask, 'shift'), (X.Mod1Mask, 'alt'), (X.Mod4Mask, 'super')):
        if state & mask:
            names.append(name)
    return '+'.join(names) or '-'


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    slow_paste = '--slow-paste' in sys.argv
    wm_class = args[0] if args else 'OrvaneTestEntry'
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
    primary = d.intern_atom('PRIMARY')
    utf8 = d.intern_atom('UTF8_STRING')
    target_property = d.intern_atom('ORVANE_TEST_PASTE')
    while True:
        event = d.next_event()
        if event.type == X.KeyPress:
            keysym = d.keycode_to_keysym(event.detail, 0)
            name = XK.keysym_to_string(keysym)
            if not name or not name.strip() or not name.isprintable():
                name = KEYSYM_NAMES.get(keysym, str(keysym))
            mods = modifier_names(event.state)
            print('key %s %s' % (name, mods), flush=True)
            selection = None
            if name == 'v' and event.state & X.ControlMask:
                selection = clipboard
            elif name == 'Insert' and event.state & X.ShiftMask:
                selection = primary
            if selection is not None:
                if slow_paste:
                    time.sleep(0.3)
                window.convert_selection(selection, utf8, target_property, X.CurrentTime)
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
