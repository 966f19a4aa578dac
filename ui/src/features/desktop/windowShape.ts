// Tells the core which parts of the window the page paints (the panel, the
// preview card while it shows, the toast while it shows), so the window is
// shaped to them: nothing else of it covers the desktop or takes presses.
import { useEffect } from 'react';
import { windowIsTransparent } from '../../layout/windowLayout';
import { detach } from '../../lib/flow';
import { reportWindowShape, type ShapeRect } from './desktopApi';

const PAINTED_PARTS = '.panel, .preview-card, .toast.show';

/** How far the soft shadows of the panel and the card reach past their boxes (0 4px 12px, 0 12px 40px). */
export const SHADOW_REACH = { left: 40, right: 40, top: 28, bottom: 52 } as const;
const NO_REACH = { left: 0, right: 0, top: 0, bottom: 0 } as const;

/**
 * The painted boxes. Where a compositor blends the window (it is transparent),
 * each box takes in its shadow so the shape does not cut it off; without one
 * the window is opaque, so the shadow is not drawn and the boxes stay tight.
 */
export function paintedRects(root: ParentNode = document, transparent = windowIsTransparent()): ShapeRect[] {
  const reach = transparent ? SHADOW_REACH : NO_REACH;
  const rects: ShapeRect[] = [];
  for (const element of root.querySelectorAll(PAINTED_PARTS)) {
    const box = element.getBoundingClientRect();
    if (box.width > 0 && box.height > 0) {
      rects.push({
        x: box.x - reach.left,
        y: box.y - reach.top,
        width: box.width + reach.left + reach.right,
        height: box.height + reach.top + reach.bottom,
      });
    }
  }
  return rects;
}

/** Reports the painted rectangles whenever they change, at most once a frame. */
export function useWindowShape(): void {
  useEffect(() => {
    let last = '';
    let frame = 0;
    const measure = () => {
      frame = 0;
      const rects = paintedRects();
      const text = JSON.stringify(rects);
      if (text === last) return;
      last = text;
      detach(reportWindowShape(rects));
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    const mutations = new MutationObserver(schedule);
    mutations.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['class', 'style'] });
    // Absent where no layout runs (the unit tests' document).
    const sizes = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(schedule);
    sizes?.observe(document.documentElement);
    window.addEventListener('resize', schedule);
    schedule();
    return () => {
      mutations.disconnect();
      sizes?.disconnect();
      window.removeEventListener('resize', schedule);
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, []);
}
