// Every keyboard shortcut of the page, in the order they are tried. The
// first whose key, modifiers and condition match acts and ends the
// handling; only the ones that act on rows or the panel suppress the key's
// default action. Alt+P, Alt+E and Alt+Delete act on the current row (the
// one drawn highlighted, never one under a resting pointer); they also act
// from the search field (typing nothing there) but stand back in other text
// fields. Alt+Backspace stands back in every text field, so it keeps editing
// text. Alt+P and Alt+E are read by the character the key types, so on any
// layout the key marked P pins. Ctrl+Z undoes the last delete.
import { toggleClipboardPin } from '../features/history/api';
import { hidePanel } from '../lib/commands';
import { detach } from '../lib/flow';
import { undoLastDelete } from '../lib/undo';
import { listPending, whenListed } from '../store/listSelection';
import { usePanelStore, type HoveredItem } from '../store/panelStore';
import { stackedCount, usePasteStack } from '../store/pasteStack';
import { deleteRow } from './deleteRow';
import { handleSelectionKey, isSearchField } from './selectionKeys';
import { selectedItem } from './shownRows';
import { handleStackKey } from './stackKeys';

export function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable;
}

export function handleShellKey(event: KeyboardEvent, focusSearch: () => void): void {
  const state = usePanelStore.getState();
  const typing = isTyping(event.target);
  const inSearch = isSearchField(event.target);
  const commandKey = event.metaKey || event.ctrlKey;
  const { key } = event;

  if (key === 'Escape') {
    if (state.showSettings) state.setShowSettings(false);
    // A paste stack goes first; the next Escape hides.
    else if (stackedCount() > 0) usePasteStack.getState().clear();
    else detach(hidePanel());
    return;
  }
  if (handleStackKey(event)) return;
  if (handleSelectionKey(event, typing)) return;
  const deleting = (key === 'Backspace' && !typing) || (key === 'Delete' && (!typing || inSearch));
  const pinning = (key === 'p' || key === 'P') && (!typing || inSearch);
  const editing = (key === 'e' || key === 'E') && (!typing || inSearch);
  if (event.altKey && (deleting || pinning || editing)) {
    // The current row of the list the search text asks for: keys pressed
    // while it is on its way act on it once it is there.
    const act = (current: HoveredItem | null) => {
      if (deleting && current) deleteRow(current);
      else if (pinning && current?.type === 'clipboard') {
        const { id } = current.entry;
        detach(toggleClipboardPin(id).then(() => usePanelStore.getState().toggleEntryPin(id)));
      } else if (editing && current?.type === 'snippet') usePanelStore.getState().setEditingSnippet(current.snippet);
    };
    const current = selectedItem();
    if (listPending(state.searchQuery)) {
      event.preventDefault();
      whenListed(state.searchQuery, () => act(selectedItem()));
      return;
    }
    const acts = deleting ? current !== null : pinning ? current?.type === 'clipboard' : current?.type === 'snippet';
    if (!acts) return;
    event.preventDefault();
    act(current);
    return;
  }
  if (commandKey && !event.altKey && !event.shiftKey && (key === 'z' || key === 'Z') && !(typing && !inSearch)) {
    // In the search field Ctrl+Z undoes a delete when there is one to undo,
    // else it is the field's own undo.
    if (undoLastDelete()) event.preventDefault();
    return;
  }
  if (!commandKey) return;
  switch (key) {
    case 'f':
      event.preventDefault();
      focusSearch();
      return;
    case ',':
      event.preventDefault();
      state.setShowSettings(!state.showSettings);
      return;
    case '1':
      event.preventDefault();
      state.setActiveTab('history');
      return;
    case '2':
      event.preventDefault();
      state.setActiveTab('snippets');
      return;
  }
}
