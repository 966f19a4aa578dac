// The keys of the keyboard selection: the arrows and page keys move it (also
// from the search field, which keeps the focus and its text), Home and End
// outside text fields, Enter chooses the selected row (Shift+Enter only
// copies), Alt+1 … Alt+9 choose the first to ninth row in view.
import { usePanelStore } from '../store/panelStore';
import { altDigit, moveSelection, selectionMoveFor, useSelectionStore } from '../store/listSelection';
import { chooseRow, pageRows, shownCount, visibleRowIndexes } from './shownRows';

export function isSearchField(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement && target.name === 'search';
}

/** True when the key was one of the selection's and has been handled. */
export function handleSelectionKey(event: KeyboardEvent, typing: boolean): boolean {
  const state = usePanelStore.getState();
  // Overlays own their keys; a text field other than the search field keeps
  // its arrows and Enter.
  if (state.showSettings || state.showSnippetEditor) return false;
  if (typing && !isSearchField(event.target)) return false;
  // A focused row activates itself on Enter and Space.
  if (event.target instanceof Element && event.target.closest('.item-row')) {
    if (event.key === 'Enter' || event.key === ' ') return false;
  }

  const move = selectionMoveFor(event, typing);
  if (move) {
    event.preventDefault();
    const { index, select } = useSelectionStore.getState();
    select(moveSelection(index, shownCount(), move, pageRows()));
    return true;
  }
  if (event.key === 'Enter' && !event.altKey && !event.ctrlKey && !event.metaKey) {
    event.preventDefault();
    chooseRow(useSelectionStore.getState().index, !event.shiftKey);
    return true;
  }
  const digit = altDigit(event);
  if (digit !== null) {
    event.preventDefault();
    const index = visibleRowIndexes()[digit - 1];
    if (index !== undefined) chooseRow(index, true);
    return true;
  }
  return false;
}
