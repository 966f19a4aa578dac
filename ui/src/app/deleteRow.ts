// Alt+Delete on the current row: each list deletes its own kind, with undo.
import { deleteEntryUndoably } from '../features/history/undoableDelete';
import { deleteSnippetUndoably } from '../features/snippets/undoableDelete';
import type { HoveredItem } from '../store/panelStore';

export function deleteRow(item: HoveredItem): void {
  if (item.type === 'clipboard') deleteEntryUndoably(item.entry);
  else deleteSnippetUndoably(item.snippet);
}
