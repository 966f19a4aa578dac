#!/usr/bin/python3
"""Small X client for the window-shape tests.

  xshape.py rects WINDOW_ID
      prints {"bounding": [[x, y, w, h], ...], "input": [...]} for the window
      (the whole window when it has no shape of that kind)
  xshape.py catcher X Y WIDTH HEIGHT
      maps a plain window there, below every other, prints "ready WINDOW_ID",
      then "press X Y" (window coordinates) for every button press it gets;
      ends when its standard input closes
"""
import json
import select
import sys

from Xlib import X, display
from Xlib.ext import shape


def rects(window_id):
    d = display.Display()
    window = d.create_resource_object('window', window_id)
    out = {}
    for name, kind in (('bounding', shape.SK.Bounding), ('input', shape.SK.Input)):
        reply = window.shape_get_rectangles(kind)
        out[name] = sorted([r.x, r.y, r.width, r.height] for r in reply.rectangles)
    print(json.dumps(out), flush=True)


def catcher(x, y, width, height):
    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(
        x, y, width, height, 0, screen.root_depth,
        background_pixel=screen.white_pixel,
        override_redirect=True,
        event_mask=X.ButtonPressMask | X.StructureNotifyMask)
    window.map()
    window.configure(stack_mode=X.Below)
    d.sync()
    while True:
        event = d.next_event()
        if event.type == X.MapNotify:
            break
    print(f'ready {window.id}', flush=True)
    fd = d.fileno()
    while True:
        readable, _, _ = select.select([fd, sys.stdin], [], [])
        if sys.stdin in readable and not sys.stdin.readline():
            return
        while d.pending_events():
            event = d.next_event()
            if event.type == X.ButtonPress:
                print(f'press {event.event_x} {event.event_y}', flush=True)


if __name__ == '__main__':
    if sys.argv[1] == 'rects':
        rects(int(sys.argv[2], 0))
    elif sys.argv[1] == 'catcher':
        catcher(*(int(v) for v in sys.argv[2:6]))
    else:
        sys.exit(f'unknown command {sys.argv[1]}')
