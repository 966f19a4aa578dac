#!/usr/bin/env python3
"""A selection owner for the end-to-end tests, standing in for an application.

Usage: selection_owner.py CLIPBOARD|PRIMARY WM_CLASS

It makes two windows, as toolkits do: an unmapped helper that owns the
selection and has no class of its own, and a top-level window carrying the
WM_CLASS given and _NET_WM_PID. It reads commands from stdin, one a line:
  own TEXT     takes the selection with TEXT (\\n in TEXT is a line end)
and writes on stdout, one line each:
  ready
  owned N      after the Nth `own` has taken the selection
  request T    for every request it receives, T the target's name
It runs until stdin closes or it is killed.
"""
import os
import select
import sys

from Xlib import X, Xatom, display


def main():
    selection_name, wm_class = sys.argv[1], sys.argv[2]
    d = display.Display()
    screen = d.screen()
    main_window = screen.root.create_window(0, 0, 10, 10, 0, screen.root_depth)
    main_window.set_wm_class(wm_class.lower(), wm_class)
    main_window.change_property(d.intern_atom('_NET_WM_PID'), Xatom.CARDINAL, 32, [os.getpid()])
    helper = screen.root.create_window(-10, -10, 1, 1, 0, screen.root_depth, event_mask=X.PropertyChangeMask)
    selection = d.intern_atom(selection_name)
    targets = d.intern_atom('TARGETS')
    utf8 = d.intern_atom('UTF8_STRING')
    plain = d.intern_atom('text/plain;charset=utf-8')
    offered = {utf8, plain, Xatom.STRING}
    d.sync()
    print('ready', flush=True)

    text = b''
    owned = 0
    pending = b''
    while True:
        while d.pending_events():
            event = d.next_event()
            if event.type != X.SelectionRequest:
                continue
            print('request %s' % d.get_atom_name(event.target), flush=True)
            prop = event.property or event.target
            if event.target == targets:
                event.requestor.change_property(prop, Xatom.ATOM, 32, [targets] + sorted(offered))
            elif event.target in offered:
                event.requestor.change_property(prop, event.target, 8, text)
            else:
                prop = X.NONE
            notify = display.event.SelectionNotify(
                time=event.time, requestor=event.requestor, selection=event.selection,
                target=event.target, property=prop)
            event.requestor.send_event(notify)
            d.flush()
        readable, _, _ = select.select([d.fileno(), sys.stdin], [], [])
        if sys.stdin in readable:
            chunk = os.read(sys.stdin.fileno(), 65536)
            if not chunk:
                return
            pending += chunk
            while b'\n' in pending:
                line, pending = pending.split(b'\n', 1)
                if line.startswith(b'own '):
                    text = line[4:].replace(b'\\n', b'\n')
                    helper.set_selection_owner(selection, X.CurrentTime)
                    d.sync()
                    owned += 1
                    print('owned %d' % owned, flush=True)


if __name__ == '__main__':
    main()
