// The last delete can be undone for UNDO_MS: the "Deleted · Undo" toast
// offers it, and Ctrl+Z takes it while the panel is open. One offer at a
// time; a newer delete replaces the older offer (its row stays deleted).
import { create } from 'zustand';
import { detach } from './flow';

export const UNDO_MS = 5000;

interface UndoOffer {
  /** Puts the deleted record back, with its id, pin and place. */
  restore: () => Promise<void>;
  /** Tells the offers apart (a timer must only end its own). */
  serial: number;
}

export const useUndoOffer = create<{ offer: UndoOffer | null }>()(() => ({ offer: null }));

let serial = 0;

export function offerUndo(restore: () => Promise<void>): void {
  const mine = ++serial;
  useUndoOffer.setState({ offer: { restore, serial: mine } });
  setTimeout(() => {
    if (useUndoOffer.getState().offer?.serial === mine) useUndoOffer.setState({ offer: null });
  }, UNDO_MS);
}

/** Restores the last deleted record, if an offer is open; false when there is none. */
export function undoLastDelete(): boolean {
  const { offer } = useUndoOffer.getState();
  if (!offer) return false;
  useUndoOffer.setState({ offer: null });
  detach(offer.restore());
  return true;
}

/** Puts `item` back at `index` of `list` (or at its end, when the list is now shorter). */
export function placeBack<T>(list: readonly T[], index: number, item: T): T[] {
  const at = Math.min(Math.max(index, 0), list.length);
  return [...list.slice(0, at), item, ...list.slice(at)];
}
