// The keyboard selection of the shown list: one selected row, moved by keys,
// distinct from the hovered row. Pure rules here; the store below holds the
// index. Rejected: keeping the selection as the focused DOM row (roving
// focus) — the search field must keep the focus while the arrows move the
// selection, and rows outside the virtual window do not exist to be focused.
import { create } from 'zustand';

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
  index: number;
  select(index: number): void;
}

export const useSelectionStore = create<SelectionState>()((set) => ({
  index: 0,
  select: (index) => set({ index }),
}));

export const selectedIndex = (s: SelectionState) => s.index;

/** Back to the first row: on every show and every newly loaded list. */
export function resetSelection(): void {
  useSelectionStore.getState().select(0);
}
