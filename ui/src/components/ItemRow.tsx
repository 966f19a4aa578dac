// The row both lists show: hover, keys and removal behave alike for a
// history entry and a snippet; only the content and the buttons differ.
import { useState, type KeyboardEvent, type MouseEvent, type ReactNode } from 'react';
import { selectByPointer } from '../store/listSelection';
import { isStackKey, stackedCount, stackNumber, toggleStackedRow, usePasteStack } from '../store/pasteStack';
import { notePointerEvent } from '../store/pointerMotion';
import { panelActions, usePanelStore, type HoveredItem } from '../store/panelStore';

const panelActionsWithState = () => usePanelStore.getState();

interface ItemRowProps {
  /** What the card and the row shortcuts act on while this row is current. */
  item: HoveredItem;
  /** The row's position in its list. */
  index: number;
  /** Chooses the row; `withShift`: copy only, no paste. */
  onActivate: (withShift: boolean) => void;
  /** This is the list's current row: drawn highlighted, acted on by every key. */
  current?: boolean;
  /** Shown always. */
  children: ReactNode;
  /** The buttons, shown on the current row while the pointer is on it. */
  actions: ReactNode;
  /** Shown in the buttons' place otherwise. */
  idle?: ReactNode;
}

export function rowClass(current: boolean): string {
  return current ? 'item-row is-current' : 'item-row';
}

/**
 * The pointer moved over a row: it becomes the current row, and the card
 * follows it. A report of a pointer that has not moved changes nothing.
 */
function pointerOver(event: MouseEvent<HTMLDivElement>, item: HoveredItem, index: number): boolean {
  if (!notePointerEvent(event.nativeEvent)) return false;
  selectByPointer(index);
  const { hoveredItem, setHoveredItem, setHoveredItemY } = panelActionsWithState();
  if (!sameItem(hoveredItem, item)) {
    setHoveredItem(item);
    setHoveredItemY(event.currentTarget.getBoundingClientRect().top);
  }
  return true;
}

export function sameItem(a: HoveredItem | null, b: HoveredItem | null): boolean {
  if (a === null || b === null) return a === b;
  if (a.type === 'clipboard' && b.type === 'clipboard') return a.entry.id === b.entry.id;
  if (a.type === 'snippet' && b.type === 'snippet') return a.snippet.id === b.snippet.id;
  return false;
}

export function ItemRow({ item, index, onActivate, children, actions, idle, current = false }: ItemRowProps) {
  // The buttons are for the pointer: they show on the current row while the
  // pointer is on it; a row made current by the keys keeps its badge.
  const [pointerHere, setPointerHere] = useState(false);
  const stacked = usePasteStack((s) => stackNumber(s.items, item));
  const onPointerMoved = (event: MouseEvent<HTMLDivElement>) => {
    if (pointerOver(event, item, index) && !pointerHere) setPointerHere(true);
  };

  // Keys aimed at the row's buttons are theirs, not the row's.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (isStackKey(event)) {
      event.preventDefault();
      toggleStackedRow(item);
      return;
    }
    // While a stack exists Enter pastes it: the window's keys do that.
    if (event.key === 'Enter' && !event.ctrlKey && !event.altKey && !event.metaKey && stackedCount() > 0) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onActivate(event.shiftKey);
    }
  };

  // Leaving for something that is not a row (the card, the search bar,
  // outside the window): the card goes; the current row stays.
  const onPointerOut = (event: MouseEvent<HTMLDivElement>) => {
    setPointerHere(false);
    const to = event.relatedTarget;
    if (to instanceof Element && to.closest('[data-hover-item="true"]')) return;
    panelActions().setHoveredItem(null);
  };

  return (
    <div
      role="button"
      tabIndex={0}
      data-hover-item="true"
      aria-current={current ? 'true' : undefined}
      className={rowClass(current)}
      onClick={(event) => {
        selectByPointer(index);
        // Ctrl+click stacks the row (or takes it out of the stack).
        if (event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey) toggleStackedRow(item);
        else onActivate(event.shiftKey);
      }}
      onKeyDown={onKeyDown}
      onMouseMove={onPointerMoved}
      onMouseOver={onPointerMoved}
      onMouseLeave={onPointerOut}
    >
      {stacked !== null && (
        <span className="stack-badge" title={`Stacked ${stacked}`}>
          {stacked}
        </span>
      )}
      {children}
      {current && pointerHere ? <span className="row-actions">{actions}</span> : idle}
    </div>
  );
}

interface RowActionProps {
  label: string;
  className: string;
  onClick: () => void;
  children: ReactNode;
}

/**
 * A button inside a row. Its click must not also activate the row. Its keys
 * are left to travel: the row ignores keys aimed at its buttons, and the
 * panel's shortcuts (Escape, Ctrl+1 ...) listen on the window, so a button
 * that keeps the focus after a click must not swallow them.
 */
export function RowAction({ label, className, onClick, children }: RowActionProps) {
  const click = (event: MouseEvent) => {
    event.stopPropagation();
    onClick();
  };
  return (
    <button type="button" className={className} aria-label={label} title={label} onClick={click}>
      {children}
    </button>
  );
}
