// The core reports the pointer over the panel window even while another
// application has it. The bridge turns those reports into the pointer-over
// and pointer-out events the rows already answer, so rows and the card
// follow the pointer either way. Events carry no related element, which the
// rows read as the pointer entering from, or leaving to, outside the window.
import { useEffect } from 'react';
import { listen } from '../lib/ipc';
import { panelActions } from '../store/panelStore';
import { markReportedMotion } from '../store/pointerMotion';

export const HOVER_ITEM_SELECTOR = '[data-hover-item="true"]';

export function createPointerBridge() {
  let lastBridgedRow: Element | null = null;

  function bridge(target: Element | null, x: number, y: number): void {
    if (target === lastBridgedRow) return;
    const init = { bubbles: true, clientX: x, clientY: y, relatedTarget: null };
    lastBridgedRow?.dispatchEvent(markReportedMotion(new MouseEvent('mouseout', init)));
    if (target) target.dispatchEvent(markReportedMotion(new MouseEvent('mouseover', init)));
    else panelActions().setHoveredItem(null);
    lastBridgedRow = target;
  }

  return {
    moved(x: number, y: number): void {
      const under = document.elementFromPoint(x, y);
      bridge(under?.closest(HOVER_ITEM_SELECTOR) ?? null, x, y);
    },
    left(): void {
      bridge(null, -1, -1);
    },
  };
}

export function usePointerBridge(): void {
  useEffect(() => {
    const bridge = createPointerBridge();
    let stopped = false;
    const stops: Array<() => void> = [];
    const keep = (stop: () => void) => {
      if (stopped) stop();
      else stops.push(stop);
    };
    const report = (failure: unknown) => console.error(failure);
    listen<{ x: number; y: number }>('native-mouse-moved', (e) => bridge.moved(e.payload.x, e.payload.y)).then(keep, report);
    listen<Record<string, never>>('native-mouse-left', () => bridge.left()).then(keep, report);
    return () => {
      stopped = true;
      for (const stop of stops) stop();
    };
  }, []);
}
