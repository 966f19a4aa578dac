// The keys of the current row: the arrows and page keys move it (also from
// the search field, which keeps the focus and its text), Home and End
// outside text fields and from an empty search field, Enter chooses it (Shift+Enter only copies,
// Ctrl+Shift+Enter pastes the text alone), Alt+1 …
// Alt+9 choose the first to ninth row in view. Enter chooses from the search
// field only (a focused row chooses itself); on a focused button it is the
// button's. Keys pressed while the list for the typed search is on its way
// act on that list once it is there.
import { detach } from '../lib/flow';
import { usePanelStore } from '../store/panelStore';
import {
  altDigit,
  extendList,
  moveSelection,
  selectAndReveal,
  selectionMoveFor,
  useSelectionStore,
  whenListed,
  type SelectionMove,
} from '../store/listSelection';
import { chooseRow, followWithCard, pageRows, shownCount, visibleRowIndexes } from './shownRows';

/** Rows from the end at which the next rows are asked for. */
const LOAD_AHEAD_ROWS = 20;

export function isSearchField(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement && target.name === 'search';
}

function move(step: SelectionMove): void {
  const apply = () => {
    const index = moveSelection(useSelectionStore.getState().index, shownCount(), step, pageRows());
    selectAndReveal(index);
    followWithCard(index);
    if (index >= shownCount() - LOAD_AHEAD_ROWS) {
      const more = extendList(false);
      if (more) detach(more);
    }
  };
  // End reaches the oldest row: every row is read first.
  const all = step === 'end' ? extendList(true) : null;
  if (all) detach(all.then(apply));
  else apply();
}

/** True when the key was one of the current row's and has been handled. */
export function handleSelectionKey(event: KeyboardEvent, typing: boolean): boolean {
  const state = usePanelStore.getState();
  // Overlays own their keys; a text field other than the search field keeps
  // its arrows and Enter.
  if (state.showSettings || state.showSnippetEditor) return false;
  if (typing && !isSearchField(event.target)) return false;

  // Home and End belong to the text of a field, but an empty search field
  // has no text to move in: there they go to the first and the last row.
  const textOwnsHomeEnd = typing && !(isSearchField(event.target) && state.searchQuery === '');
  const step = selectionMoveFor(event, textOwnsHomeEnd);
  if (step) {
    event.preventDefault();
    whenListed(state.searchQuery, () => move(step));
    return true;
  }
  // Ctrl+Shift+Enter pastes the text alone: a formatted text without its
  // formatting, a copy of files as their paths.
  if (event.key === 'Enter' && event.ctrlKey && event.shiftKey && !event.altKey && !event.metaKey) {
    if (!isSearchField(event.target)) return false;
    event.preventDefault();
    whenListed(state.searchQuery, () => chooseRow(useSelectionStore.getState().index, true, true));
    return true;
  }
  if (event.key === 'Enter' && !event.altKey && !event.ctrlKey && !event.metaKey) {
    // A focused row or button does what it does itself.
    if (!isSearchField(event.target)) return false;
    event.preventDefault();
    const paste = !event.shiftKey;
    whenListed(state.searchQuery, () => chooseRow(useSelectionStore.getState().index, paste));
    return true;
  }
  const digit = altDigit(event);
  if (digit !== null) {
    event.preventDefault();
    whenListed(state.searchQuery, () => {
      const index = visibleRowIndexes()[digit - 1];
      if (index !== undefined) chooseRow(index, true);
    });
    return true;
  }
  return false;
}
