// A scroll area that renders only the rows in and near view. Rows are keyed
// by position, so per-row state (the hovered flag) belongs to a position,
// and each row is measured once shown and again whenever its size changes.
// When a row that starts above the visible part changes height, the scroll
// position moves by the same amount, so the rows in view stay where they
// are, whichever way the user is scrolling.
import { useEffect, useRef, type ReactNode } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';

export const OVERSCAN_ROWS = 8;

interface VirtualListProps {
  count: number;
  estimatedRowHeight: number;
  renderRow: (index: number) => ReactNode;
  className?: string;
  /** Space above the first and below the last row. */
  edgePadding?: number;
  /** The current row, scrolled into view each time `revealRequest` changes. */
  keepInView?: number;
  /**
   * Bumped when a key moved the current row. Rejected: scrolling whenever
   * the index or the row count changed: a delete or a new capture then
   * threw a list the user had scrolled back to the current row.
   */
  revealRequest?: number;
  /** Called when the rows near the end come into view (to load more). */
  onNearEnd?: () => void;
}

/** How close to the last row the rendered rows may come before more are asked for. */
export const NEAR_END_ROWS = 20;

export function VirtualList({ count, estimatedRowHeight, renderRow, className, edgePadding = 0, keepInView, revealRequest, onNearEnd }: VirtualListProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => estimatedRowHeight,
    overscan: OVERSCAN_ROWS,
    paddingStart: edgePadding,
    paddingEnd: edgePadding,
  });
  const keepRef = useRef(keepInView);
  keepRef.current = keepInView;
  useEffect(() => {
    const index = keepRef.current;
    if (revealRequest === undefined || index === undefined || index >= virtualizer.options.count) return;
    // Only when the row is not wholly in view: scrolling reconciles over
    // frames, which a key press that stays in view should not wait for.
    const row = virtualizer.measurementsCache[index];
    const area = scrollRef.current;
    if (row && area && row.start >= area.scrollTop && row.end <= area.scrollTop + area.clientHeight) return;
    virtualizer.scrollToIndex(index, { align: 'auto' });
  }, [revealRequest, virtualizer]);
  const items = virtualizer.getVirtualItems();
  const lastRendered = items.length > 0 ? items[items.length - 1]!.index : -1;
  useEffect(() => {
    if (onNearEnd && lastRendered >= 0 && lastRendered >= count - NEAR_END_ROWS) onNearEnd();
  }, [lastRendered, count, onNearEnd]);
  virtualizer.shouldAdjustScrollPositionOnItemSizeChange = (item, _delta, instance) =>
    item.start < (instance.scrollOffset ?? 0);

  return (
    <div ref={scrollRef} className={['virtual-scroll', className].filter(Boolean).join(' ')}>
      <div className="virtual-block" style={{ height: virtualizer.getTotalSize() }}>
        {items.map((item) => (
          <div
            key={item.key}
            data-index={item.index}
            ref={virtualizer.measureElement}
            className="virtual-row"
            style={{ transform: `translateY(${item.start}px)` }}
          >
            {renderRow(item.index)}
          </div>
        ))}
      </div>
    </div>
  );
}
