// Deleting an entry keeps its whole row for a while, so Undo can put it back
// as it was: the same id, pin, time and content, at the same place in the
// list. The row is read before it is deleted; an undo after the same content
// was copied again (a new row holds its hash) leaves that newer row alone.
import { detach } from '../../lib/flow';
import type { ClipboardEntry } from '../../lib/types';
import { offerUndo, placeBack } from '../../lib/undo';
import { panelActions, usePanelStore } from '../../store/panelStore';
import { deleteClipboardEntry, readStoredEntry, restoreClipboardEntry } from './api';

/** Deletes the entry, drops it from the list, and offers to undo both. */
export function deleteEntryUndoably(entry: ClipboardEntry): void {
  const place = usePanelStore.getState().clipboardHistory.findIndex((e) => e.id === entry.id);
  detach(
    readStoredEntry(entry.id).then(async (row) => {
      await deleteClipboardEntry(entry.id);
      panelActions().removeClipboardEntry(entry.id);
      panelActions().setHoveredItem(null);
      if (!row) return;
      offerUndo(async () => {
        if (!(await restoreClipboardEntry(row))) return;
        const list = usePanelStore.getState().clipboardHistory;
        if (list.some((e) => e.id === entry.id)) return;
        panelActions().setClipboardHistory(placeBack(list, place < 0 ? 0 : place, entry));
      });
    }),
  );
}
