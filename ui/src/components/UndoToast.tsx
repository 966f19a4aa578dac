import { undoLastDelete, useUndoOffer } from '../lib/undo';

/**
 * "Deleted · Undo" at the bottom of the panel while the last delete can be
 * undone. It takes the pointer (the plain toast does not), and sits where the
 * toast does, which the window shape already includes while shown.
 */
export function UndoToast() {
  const offer = useUndoOffer((s) => s.offer);
  if (!offer) return null;
  return (
    <div className="toast show undo-toast" role="status" aria-live="polite">
      <span>Deleted ·</span>{' '}
      <button type="button" className="undo-btn" onClick={() => undoLastDelete()}>
        Undo
      </button>
    </div>
  );
}
