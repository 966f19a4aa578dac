// The paste stack: rows the user gathered with Ctrl+Enter or Ctrl+click, in
// the order added, to be pasted together by Enter. Shared because both
// lists' rows draw its numbers and the window's keys change it; the pasting
// itself lives in features/stack. It lasts while the panel is open: the page
// empties it as the panel hides.
//
// Only text can be stacked (history texts and snippets): the stack is pasted
// as one joined text, and a picture has no place in a text.
import { create } from 'zustand';
import { showToast } from '../lib/toast';
import type { HoveredItem } from './panelStore';

export type StackItem = HoveredItem;

/** Same entry or snippet, whichever object holds it (a reload makes new ones). */
export function stackKey(item: StackItem): string {
  return item.type === 'clipboard' ? `clipboard:${item.entry.id}` : `snippet:${item.snippet.id}`;
}

export function canStack(item: StackItem): boolean {
  return item.type === 'snippet' || item.entry.content_type === 'text';
}

/** Adds the item at the end, or takes it out when it is already stacked. */
export function toggledStack(items: readonly StackItem[], item: StackItem): StackItem[] {
  const key = stackKey(item);
  const kept = items.filter((stacked) => stackKey(stacked) !== key);
  return kept.length === items.length ? [...items, item] : kept;
}

/** 1 for the first item added, 2 for the next …; null when not stacked. */
export function stackNumber(items: readonly StackItem[], item: StackItem): number | null {
  const key = stackKey(item);
  const at = items.findIndex((stacked) => stackKey(stacked) === key);
  return at < 0 ? null : at + 1;
}

export type StackChange = 'added' | 'removed' | 'refused';

interface PasteStackState {
  items: StackItem[];
  toggle: (item: StackItem) => StackChange;
  clear: () => void;
  /** A deleted entry or snippet leaves the stack with its row. */
  removeDeleted: (type: StackItem['type'], id: number) => void;
}

export const usePasteStack = create<PasteStackState>()((set, get) => ({
  items: [],
  toggle: (item) => {
    const before = get().items;
    const after = toggledStack(before, item);
    // Taking a stacked item out is always allowed; adding needs text.
    if (after.length > before.length && !canStack(item)) return 'refused';
    set({ items: after });
    return after.length > before.length ? 'added' : 'removed';
  },
  clear: () => {
    if (get().items.length > 0) set({ items: [] });
  },
  removeDeleted: (type, id) => {
    const key = type === 'clipboard' ? `clipboard:${id}` : `snippet:${id}`;
    const items = get().items;
    if (items.some((item) => stackKey(item) === key)) set({ items: items.filter((item) => stackKey(item) !== key) });
  },
}));

export const stackedCount = (): number => usePasteStack.getState().items.length;

export const ONLY_TEXT_STACKS = 'Only text can be stacked';

/** Ctrl+Enter or Ctrl+click on a row: stacks it, or takes it out of the stack. */
export function toggleStackedRow(item: StackItem): StackChange {
  const change = usePasteStack.getState().toggle(item);
  if (change === 'refused') showToast(ONLY_TEXT_STACKS);
  return change;
}

/** Ctrl+Enter, the stacking key: Ctrl alone with Enter (Ctrl+Shift+Enter is another key). */
export function isStackKey(event: Pick<KeyboardEvent, 'key' | 'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey'>): boolean {
  return event.key === 'Enter' && event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey;
}
