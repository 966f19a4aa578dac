// Every keyboard shortcut of the page, in the order they are tried. The
// first whose key, modifiers and condition match acts and ends the
// handling; only the ones that act on rows or the panel suppress the key's
// default action. Shortcuts that act on the hovered row stand back while the
// user is typing, so Alt+Backspace edits the text instead of deleting a row.
import { removeRow } from '../components/ItemRow';
import { deleteClipboardEntry, toggleClipboardPin } from '../features/history/api';
import { deleteSnippet } from '../features/snippets/api';
import { hidePanel } from '../lib/commands';
import { detach } from '../lib/flow';
import { usePanelStore } from '../store/panelStore';

export function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable;
}

export function handleShellKey(event: KeyboardEvent, focusSearch: () => void): void {
  const state = usePanelStore.getState();
  const typing = isTyping(event.target);
  const hovered = state.hoveredItem;
  const commandKey = event.metaKey || event.ctrlKey;
  const { key } = event;

  if (key === 'Escape') {
    if (state.showSettings) state.setShowSettings(false);
    else detach(hidePanel());
    return;
  }
  if (key === 'Backspace' && event.altKey && !typing && hovered) {
    event.preventDefault();
    if (hovered.type === 'clipboard') {
      const { id } = hovered.entry;
      removeRow(deleteClipboardEntry(id), () => usePanelStore.getState().removeClipboardEntry(id));
    } else {
      const { id } = hovered.snippet;
      removeRow(deleteSnippet(id), () => usePanelStore.getState().removeSnippet(id));
    }
    return;
  }
  if ((key === 'p' || key === 'P') && event.altKey && !typing && hovered?.type === 'clipboard') {
    event.preventDefault();
    const { id } = hovered.entry;
    detach(toggleClipboardPin(id).then(() => usePanelStore.getState().toggleEntryPin(id)));
    return;
  }
  if ((key === 'e' || key === 'E') && event.altKey && !typing && hovered?.type === 'snippet') {
    event.preventDefault();
    state.setEditingSnippet(hovered.snippet);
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
