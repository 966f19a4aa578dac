// Deleting a snippet keeps its whole row for a while, so Undo can put it
// back with its id, times and category, at its place in the list.
import { detach } from '../../lib/flow';
import type { Snippet } from '../../lib/types';
import { offerUndo, placeBack } from '../../lib/undo';
import { panelActions, usePanelStore } from '../../store/panelStore';
import { deleteSnippet, readSnippet, restoreSnippet } from './api';

/** Deletes the snippet, drops it from the list, and offers to undo both. */
export function deleteSnippetUndoably(snippet: Snippet): void {
  const place = usePanelStore.getState().snippets.findIndex((s) => s.id === snippet.id);
  detach(
    readSnippet(snippet.id).then(async (row) => {
      await deleteSnippet(snippet.id);
      panelActions().removeSnippet(snippet.id);
      panelActions().setHoveredItem(null);
      if (!row) return;
      offerUndo(async () => {
        if (!(await restoreSnippet(row))) return;
        const list = usePanelStore.getState().snippets;
        if (list.some((s) => s.id === row.id)) return;
        panelActions().setSnippets(placeBack(list, place < 0 ? 0 : place, row));
      });
    }),
  );
}
