// Tells the core which parts of the window the page paints (the panel, the
// preview card while it shows, the toast while it shows), so the window is
// shaped to them: nothing else of it covers the desktop or takes presses.
import { useEffect } from 'react';
import { detach } from '../../lib/flow';
import { reportWindowShape, type ShapeRect } from './desktopApi';

const PAINTED_PARTS = '.panel, .preview-card, .toast.show';

export function paintedRects(root: ParentNode = document): ShapeRect[] {
  const rects: ShapeRect[] = [];
  for (const element of root.querySelectorAll(PAINTED_PARTS)) {
    const box = element.getBoundingClientRect();
    if (box.width > 0 && box.height > 0) rects.push({ x: box.x, y: box.y, width: box.width, height: box.height });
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
