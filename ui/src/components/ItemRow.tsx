// The row both lists show: hover, keys and removal behave alike for a
// history entry and a snippet; only the content and the buttons differ.
import { useState, type KeyboardEvent, type MouseEvent, type ReactNode } from 'react';
import { detach } from '../lib/flow';
import { panelActions, type HoveredItem } from '../store/panelStore';

interface ItemRowProps {
  /** What the card and the row shortcuts act on while the pointer is here. */
  item: HoveredItem;
  onActivate: () => void;
  /** Shown always. */
  children: ReactNode;
  /** The buttons, shown while the row is hovered. */
  actions: ReactNode;
  /** Shown in the buttons' place while the row is not hovered. */
  idle?: ReactNode;
}

export function ItemRow({ item, onActivate, children, actions, idle }: ItemRowProps) {
  const [hovered, setHovered] = useState(false);

  // Keys aimed at the row's buttons are theirs, not the row's.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onActivate();
    }
  };

  const onPointerEnter = (event: MouseEvent<HTMLDivElement>) => {
    setHovered(true);
    const { setHoveredItem, setHoveredItemY } = panelActions();
    setHoveredItem(item);
    setHoveredItemY(event.currentTarget.getBoundingClientRect().top);
  };

  const onPointerLeave = () => {
    setHovered(false);
    panelActions().setHoveredItem(null);
  };

  return (
    <div
      role="button"
      tabIndex={0}
      data-hover-item="true"
      className={hovered ? 'item-row is-hovered' : 'item-row'}
      onClick={onActivate}
      onKeyDown={onKeyDown}
      onMouseEnter={onPointerEnter}
      onMouseLeave={onPointerLeave}
    >
      {children}
      {hovered ? <span className="row-actions">{actions}</span> : idle}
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

/**
 * Deletes a row's record, then drops it from the list. The card and the row
 * shortcuts must not keep acting on a row that no longer exists, so the
 * hover goes with it.
 */
export function removeRow(deletion: Promise<void>, dropFromList: () => void): void {
  detach(
    deletion.then(() => {
      dropFromList();
      panelActions().setHoveredItem(null);
    }),
  );
}
