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
  /** A row to keep in view (the keyboard selection); scrolled to when it changes. */
  keepInView?: number;
}

export function VirtualList({ count, estimatedRowHeight, renderRow, className, edgePadding = 0, keepInView }: VirtualListProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => estimatedRowHeight,
    overscan: OVERSCAN_ROWS,
    paddingStart: edgePadding,
    paddingEnd: edgePadding,
  });
  useEffect(() => {
    if (keepInView === undefined || keepInView >= count) return;
    // Only when the row is not wholly in view: scrolling reconciles over
    // frames, which a key press that stays in view should not wait for.
    const row = virtualizer.measurementsCache[keepInView];
    const area = scrollRef.current;
    if (row && area && row.start >= area.scrollTop && row.end <= area.scrollTop + area.clientHeight) return;
    virtualizer.scrollToIndex(keepInView, { align: 'auto' });
  }, [keepInView, count, virtualizer]);
  virtualizer.shouldAdjustScrollPositionOnItemSizeChange = (item, _delta, instance) =>
    item.start < (instance.scrollOffset ?? 0);

  return (
    <div ref={scrollRef} className={['virtual-scroll', className].filter(Boolean).join(' ')}>
      <div className="virtual-block" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => (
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
