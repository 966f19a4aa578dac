#!/usr/bin/python3
"""A clipboard owner offering several targets at once, as browsers, editors
and file managers do (xclip offers one).

  multi_target_owner.py JSON
      JSON maps each target name to its bytes in base64. Takes CLIPBOARD,
      prints "ready", then "request TARGET" for every request it answers
      (TARGETS included), and "lost" when another client takes the
      selection, after which it exits. Also exits when stdin closes.
Answers are sent whole (no INCR): the tests' contents are small.
"""
import base64
import json
import select
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event


def main():
    offered = {name: base64.b64decode(data) for name, data in json.loads(sys.argv[1]).items()}
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
    clipboard = d.intern_atom('CLIPBOARD')
    targets_atom = d.intern_atom('TARGETS')
    atoms = {d.intern_atom(name): data for name, data in offered.items()}
    # A real timestamp: a zero-length append reports the server time.
    window.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b'', X.PropModeAppend)
    d.flush()
    when = X.CurrentTime
    while True:
        e = d.next_event()
        if e.type == X.PropertyNotify:
            when = e.time
            break
    window.set_selection_owner(clipboard, when)
    d.flush()
    if d.get_selection_owner(clipboard) != window:
        print('could not own the clipboard', flush=True)
        sys.exit(1)
    print('ready', flush=True)

    while True:
        readable, _, _ = select.select([d.fileno(), sys.stdin], [], [], 1.0)
        if sys.stdin in readable and not sys.stdin.read(1):
            return
        while d.pending_events():
            e = d.next_event()
            if e.type == X.SelectionClear:
                print('lost', flush=True)
                return
            if e.type != X.SelectionRequest:
                continue
            prop = e.property if e.property != X.NONE else e.target
            name = d.get_atom_name(e.target)
            answered = True
            if e.target == targets_atom:
                e.requestor.change_property(prop, Xatom.ATOM, 32, [targets_atom] + list(atoms))
            elif e.target in atoms:
                e.requestor.change_property(prop, e.target, 8, atoms[e.target])
            else:
                answered = False
            print(('request ' if answered else 'refused ') + name, flush=True)
            notify = event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                           target=e.target, property=prop if answered else X.NONE)
            e.requestor.send_event(notify)
            d.flush()


main()
