// The state that more than one view needs. Actions only change this state;
// the views talk to the database themselves, before or after an action.
import { create } from 'zustand';
import type { ClipboardEntry, EntryKind, Snippet } from '../lib/types';
import { usePasteStack } from './pasteStack';

export type TabId = 'history' | 'snippets';

export type HoveredItem =
  | { type: 'clipboard'; entry: ClipboardEntry }
  | { type: 'snippet'; snippet: Snippet };

export interface PanelState {
  activeTab: TabId;
  searchQuery: string;
  // The history's filter by kind; kept while the page lives.
  entryKind: EntryKind;
  clipboardHistory: ClipboardEntry[];
  snippets: Snippet[];
  editingSnippet: Snippet | null;
  showSnippetEditor: boolean;
  showSettings: boolean;
  hoveredItem: HoveredItem | null;
  hoveredItemY: number;
  // Why the history cannot be listed at all; shown in place of the list.
  historyError: string | null;
  // What the user must know about storage while the list still shows: a
  // read-only history, a copy waiting to be saved or one that could not be.
  storageNote: string | null;
}

export interface PanelActions {
  setActiveTab(tab: TabId): void;
  setSearchQuery(text: string): void;
  setEntryKind(kind: EntryKind): void;
  setClipboardHistory(list: ClipboardEntry[]): void;
  prependClipboardEntry(entry: ClipboardEntry): void;
  removeClipboardEntry(id: number): void;
  toggleEntryPin(id: number): void;
  clearUnpinnedClipboardEntries(): void;
  setSnippets(list: Snippet[]): void;
  removeSnippet(id: number): void;
  setEditingSnippet(snippet: Snippet | null): void;
  setShowSnippetEditor(show: boolean): void;
  setShowSettings(show: boolean): void;
  setHoveredItem(item: HoveredItem | null): void;
  setHoveredItemY(y: number): void;
  setHistoryError(message: string | null): void;
  setStorageNote(message: string | null): void;
}

export type PanelStore = PanelState & PanelActions;

export const initialPanelState: PanelState = {
  activeTab: 'history',
  searchQuery: '',
  entryKind: 'all',
  clipboardHistory: [],
  snippets: [],
  editingSnippet: null,
  showSnippetEditor: false,
  showSettings: false,
  hoveredItem: null,
  hoveredItemY: 0,
  historyError: null,
  storageNote: null,
};

// zustand's set makes a new state object by shallow merge and notifies every
// subscriber each time, also when a field is set to the value it had.
export const usePanelStore = create<PanelStore>()((set) => ({
  ...initialPanelState,
  setActiveTab: (tab) => set({ activeTab: tab, searchQuery: '' }),
  setSearchQuery: (text) => set({ searchQuery: text }),
  setEntryKind: (kind) => set({ entryKind: kind }),
  setClipboardHistory: (list) => set({ clipboardHistory: list }),
  // A new capture takes the place the next listing gives it: first among
  // the unpinned rows (first of all when it is pinned), not above the pins.
  prependClipboardEntry: (entry) =>
    set((s) => {
      const rest = s.clipboardHistory.filter((e) => e.content_hash !== entry.content_hash);
      const at = entry.is_pinned ? 0 : rest.findIndex((e) => !e.is_pinned);
      const place = at < 0 ? rest.length : at;
      return { clipboardHistory: [...rest.slice(0, place), entry, ...rest.slice(place)] };
    }),
  removeClipboardEntry: (id) => {
    usePasteStack.getState().removeDeleted('clipboard', id);
    set((s) => ({ clipboardHistory: s.clipboardHistory.filter((e) => e.id !== id) }));
  },
  toggleEntryPin: (id) =>
    set((s) => ({
      clipboardHistory: s.clipboardHistory.map((e) => (e.id === id ? { ...e, is_pinned: !e.is_pinned } : e)),
    })),
  clearUnpinnedClipboardEntries: () => set((s) => ({ clipboardHistory: s.clipboardHistory.filter((e) => e.is_pinned) })),
  setSnippets: (list) => set({ snippets: list }),
  removeSnippet: (id) => {
    usePasteStack.getState().removeDeleted('snippet', id);
    set((s) => ({ snippets: s.snippets.filter((x) => x.id !== id) }));
  },
  setEditingSnippet: (snippet) => set({ editingSnippet: snippet, showSnippetEditor: snippet !== null }),
  setShowSnippetEditor: (show) => set({ showSnippetEditor: show, editingSnippet: null }),
  setShowSettings: (show) => set({ showSettings: show }),
  setHoveredItem: (item) => set({ hoveredItem: item }),
  setHoveredItemY: (y) => set({ hoveredItemY: y }),
  setHistoryError: (message) => set({ historyError: message }),
  setStorageNote: (message) => set({ storageNote: message }),
}));

/** The store's actions, for event handlers that need no re-render. */
export const panelActions = (): PanelActions => usePanelStore.getState();
