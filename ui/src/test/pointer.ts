// The pointer moving onto an element, as the rows see it: the first report
// after a show only tells where the pointer rests, so a move is two reports
// at different places.
import { fireEvent } from '@testing-library/react';

let step = 0;

export function pointerOnto(element: Element): void {
  step += 2;
  fireEvent.mouseOver(element, { clientX: 10 + step, clientY: 10 });
  fireEvent.mouseMove(element, { clientX: 11 + step, clientY: 10 });
}
