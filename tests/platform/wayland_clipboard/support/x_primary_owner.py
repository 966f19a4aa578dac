#!/usr/bin/env python3
# An X application on XWayland for the Wayland tests: maps a small window and
# waits for the focus (sway hands XWayland the seat, and with it the
# selections, only once an X window has the focus), then owns PRIMARY with
# TEXT as UTF8_STRING. With --own it also offers Orvane's own marker type, as
# Orvane's paste into a terminal does. Prints "ready" once PRIMARY is its own,
# "sent TYPE" for each answered request, and leaves when another takes it.
#
#   x_primary_owner.py [--own] TEXT
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

OWN_MARKER = 'application/x-orvane-own-selection'


def main():
    own = '--own' in sys.argv[1:-1]
    text = sys.argv[-1].encode()
    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(
        0, 0, 64, 64, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
        background_pixel=screen.white_pixel,
        event_mask=X.StructureNotifyMask | X.FocusChangeMask | X.PropertyChangeMask)
    window.set_wm_name('orvane test x owner')
    window.map()
    d.flush()
    while d.next_event().type != X.MapNotify:
        pass
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.flush()
    while d.next_event().type != X.FocusIn:
        pass

    targets = d.intern_atom('TARGETS')
    utf8 = d.intern_atom('UTF8_STRING')
    marker = d.intern_atom(OWN_MARKER)
    offered = [targets, utf8] + ([marker] if own else [])
    # A server time to own the selection at: a property change tells it.
    window.change_property(d.intern_atom('ORVANE_TEST_TIME'), Xatom.STRING, 8, b'')
    d.flush()
    while True:
        e = d.next_event()
        if e.type == X.PropertyNotify:
            now = e.time
            break
    window.set_selection_owner(Xatom.PRIMARY, now)
    d.flush()
    if d.get_selection_owner(Xatom.PRIMARY) != window:
        print('not the owner', flush=True)
        return 1
    print('ready', flush=True)

    while True:
        e = d.next_event()
        if e.type == X.SelectionClear:
            return 0
        if e.type != X.SelectionRequest:
            continue
        prop = e.property if e.property != X.NONE else e.target
        if e.target == targets:
            e.requestor.change_property(prop, Xatom.ATOM, 32, offered)
        elif e.target == utf8:
            e.requestor.change_property(prop, utf8, 8, text)
            print('sent UTF8_STRING', flush=True)
        elif e.target == marker and own:
            e.requestor.change_property(prop, marker, 8, b'')
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                       target=e.target, property=prop)
        e.requestor.send_event(notify)
        d.flush()


if __name__ == '__main__':
    sys.exit(main())
