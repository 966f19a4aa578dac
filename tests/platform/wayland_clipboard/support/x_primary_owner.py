#!/usr/bin/env python3
# An X application on XWayland for the Wayland tests: maps a small window and
# waits for the focus (sway hands XWayland the seat, and with it the
# selections, only once an X window has the focus), then owns PRIMARY with
# TEXT as UTF8_STRING. With --own it also offers Orvane's own marker type, as
# Orvane's paste into a terminal does. Prints "ready" once PRIMARY is its own,
# "sent TYPE" for each answered request, and leaves when another takes it.
# The time PRIMARY is taken at comes from a change to a property of its own:
# the window manager changes the window's properties too (its state, on
# map), and on a busy machine those notices came after the focus, with older
# times; PRIMARY owned at such a time was then often never carried over to
# Wayland (5 runs in 12 with the processor busy). The compositor asks a new
# owner for its TARGETS as it carries the selection over; until it does,
# PRIMARY is taken again every second, at a new time.
#
#   x_primary_owner.py [--own] TEXT
import select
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
    time_property = d.intern_atom('ORVANE_TEST_TIME')
    waiting = []  # events that came while a server time was awaited

    def take_primary():
        # A server time to own the selection at: our own property change tells it.
        window.change_property(time_property, Xatom.STRING, 8, b'')
        d.flush()
        while True:
            e = d.next_event()
            if e.type == X.PropertyNotify and e.atom == time_property:
                window.set_selection_owner(Xatom.PRIMARY, e.time)
                d.flush()
                return d.get_selection_owner(Xatom.PRIMARY) == window
            waiting.append(e)

    if not take_primary():
        print('not the owner', flush=True)
        return 1
    print('ready', flush=True)

    targets_asked = False
    while True:
        if waiting:
            e = waiting.pop(0)
        else:
            if not targets_asked and d.pending_events() == 0:
                readable, _, _ = select.select([d.fileno()], [], [], 1.0)
                if not readable:
                    take_primary()
                    continue
            e = d.next_event()
        if e.type == X.SelectionClear:  # never for taking it again: the owner stays the same
            return 0
        if e.type != X.SelectionRequest:
            continue
        prop = e.property if e.property != X.NONE else e.target
        if e.target == targets:
            targets_asked = True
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
