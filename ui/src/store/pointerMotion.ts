// Whether a pointer event over the list is the pointer moving, or the page
// reporting where a resting pointer is. A panel that opens under the pointer,
// a list that scrolls or changes under it, and WebKit's own follow-up events
// after a scroll all report the same position again; only a new position
// makes a row current. The first report after a show only tells where the
// pointer rests: it stays where the panel opened until it moves.

let last: { x: number; y: number } | null = null;

/** True when (x, y) differs from the last position seen since the panel showed. */
export function pointerMoved(x: number, y: number): boolean {
  const moved = last !== null && (last.x !== x || last.y !== y);
  last = { x, y };
  return moved;
}

/** The panel was shown: where the pointer rests is not known yet. */
export function forgetPointer(): void {
  last = null;
}

// Events the pointer bridge makes from the core's reports: the core reports
// motion only, so each of them is the pointer moving.
const reported = new WeakSet<Event>();

export function markReportedMotion(event: Event): Event {
  reported.add(event);
  return event;
}

export function isReportedMotion(event: Event): boolean {
  return reported.has(event);
}

// One verdict per event: the window notes every pointer event (so a pointer
// moving over the search bar or the card is known to move), and the row the
// same event reaches reads the verdict rather than comparing the position
// with itself.
const verdicts = new WeakMap<Event, boolean>();

/** True when this pointer event is the pointer moving (see above); the same answer for every listener. */
export function notePointerEvent(event: MouseEvent): boolean {
  const known = verdicts.get(event);
  if (known !== undefined) return known;
  const moved = pointerMoved(event.clientX, event.clientY) || reported.has(event);
  verdicts.set(event, moved);
  return moved;
}
