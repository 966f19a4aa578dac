// The keyboard selection of the shown list: one selected row, moved by keys,
// distinct from the hovered row. Pure rules here; the store below holds the
// index. Rejected: keeping the selection as the focused DOM row (roving
// focus) — the search field must keep the focus while the arrows move the
// selection, and rows outside the virtual window do not exist to be focused.
import { create } from 'zustand';
import { usePanelStore } from './panelStore';

export type SelectionMove = 'down' | 'up' | 'pageDown' | 'pageUp' | 'home' | 'end';

/** The index after a move, kept within a list of `count` rows (0 when empty). */
export function moveSelection(index: number, count: number, move: SelectionMove, pageRows: number): number {
  if (count <= 0) return 0;
  const page = Math.max(1, pageRows);
  const target = {
    down: index + 1,
    up: index - 1,
    pageDown: index + page,
    pageUp: index - page,
    home: 0,
    end: count - 1,
  }[move];
  return Math.min(count - 1, Math.max(0, target));
}

/**
 * The move a key asks for. Home and End belong to the text while the user is
 * typing; the arrows and the page keys move the selection from the search
 * field too.
 */
export function selectionMoveFor(event: Pick<KeyboardEvent, 'key' | 'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey'>, typing: boolean): SelectionMove | null {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return null;
  switch (event.key) {
    case 'ArrowDown':
      return 'down';
    case 'ArrowUp':
      return 'up';
    case 'PageDown':
      return 'pageDown';
    case 'PageUp':
      return 'pageUp';
    case 'Home':
      return typing ? null : 'home';
    case 'End':
      return typing ? null : 'end';
    default:
      return null;
  }
}

/** Alt+1 … Alt+9: the position (1 to 9) among the visible rows, else null. */
export function altDigit(event: Pick<KeyboardEvent, 'key' | 'code' | 'altKey' | 'ctrlKey' | 'metaKey'>): number | null {
  if (!event.altKey || event.ctrlKey || event.metaKey) return null;
  // The code, not the key: on some layouts Alt changes the character typed.
  const match = /^(?:Digit|Numpad)([1-9])$/.exec(event.code ?? '') ?? /^([1-9])$/.exec(event.key);
  return match ? Number(match[1]) : null;
}

interface SelectionState {
  /** The current row of the shown list: the one drawn highlighted, and the one every key acts on. */
  index: number;
  /**
   * Bumped when a key (or a fresh start) moved the current row: the list
   * scrolls to it then, and only then. A pointer that makes a row current is
   * already over it, and a list whose row count changes stays where it is.
   */
  scrollRequest: number;
  select(index: number): void;
}

export const useSelectionStore = create<SelectionState>()((set) => ({
  index: 0,
  scrollRequest: 0,
  select: (index) => set({ index }),
}));

export const selectedIndex = (s: SelectionState) => s.index;
export const scrollRequest = (s: SelectionState) => s.scrollRequest;

/** A key moved the current row: select it and bring it into view. */
export function selectAndReveal(index: number): void {
  useSelectionStore.setState((s) => ({ index, scrollRequest: s.scrollRequest + 1 }));
}

/** Back to the first row, brought into view: a fresh start or a new result. */
export function resetSelection(): void {
  selectAndReveal(0);
}

/** The row under a pointer that moved: current, without scrolling. */
export function selectByPointer(index: number): void {
  if (useSelectionStore.getState().index !== index) useSelectionStore.getState().select(index);
}

/*
 * Keys pressed while the list for the typed search is still on its way (the
 * search waits 150 ms for typing to settle, then the database answers) are
 * meant for that list, not the one on show: they wait here and run, in order,
 * once it has arrived. The shown list's query is what the view last listed.
 */
let shownQuery: string | null = null;
let waiting: Array<() => void> = [];

/** The view has listed the rows for `query` (or failed to): waiting keys run on them. */
export function listArrived(query: string | null, startAtTop: boolean): void {
  shownQuery = query;
  if (startAtTop) resetSelection();
  // A list for an older text (typing went on) leaves the keys waiting.
  if (listPending(usePanelStore.getState().searchQuery)) return;
  const run = waiting;
  waiting = [];
  for (const action of run) action();
}

/** A view unmounts or starts over: nothing is listed for any query yet. */
export function listGone(): void {
  shownQuery = null;
}

/** True while the list on show is not the one the search text asks for. */
export function listPending(searchQuery: string): boolean {
  return shownQuery !== searchQuery;
}

/** Runs `action` now, or once the list for the search text has arrived. */
export function whenListed(searchQuery: string, action: () => void): void {
  if (listPending(searchQuery)) waiting.push(action);
  else action();
}

// The search text went back to the listed one before a load was needed
// (typed and erased within the debounce): the waiting keys run on it.
usePanelStore.subscribe((state, previous) => {
  // A list that shrank under the current row (a delete, a clear) leaves the
  // last row current, not none.
  const count = state.activeTab === 'history' ? state.clipboardHistory.length : state.snippets.length;
  const { index } = useSelectionStore.getState();
  if (count > 0 && index >= count) useSelectionStore.getState().select(count - 1);
  if (state.searchQuery !== previous.searchQuery && shownQuery !== null && !listPending(state.searchQuery)) {
    listArrived(shownQuery, false);
  }
});

/*
 * The shown list may hold only the first rows of what there is (the history
 * lists 200 at a time). Its view hands in how to extend it: by the next
 * rows, or by all of them (End reaches the oldest entry).
 */
type ListExtender = (all: boolean) => Promise<void>;
let extender: ListExtender | null = null;

export function setListExtender(extend: ListExtender | null): void {
  extender = extend;
}

/** Loads more of the shown list, when its view can; null when it cannot. */
export function extendList(all: boolean): Promise<void> | null {
  return extender ? extender(all) : null;
}
