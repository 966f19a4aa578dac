import { beforeEach, describe, expect, it } from 'vitest';
import { entry, snippet } from '../test/records';
import { initialPanelState, usePanelStore, type PanelActions, type PanelState } from './panelStore';
import { isMacPlatform, keyLabelsFor } from './platform';

const s1 = snippet(1);
const s2 = snippet(2);

type Case = [string, Partial<PanelState>, (a: PanelActions) => void, Partial<PanelState>];

const cases: Case[] = [
  ['setActiveTab empties the search even for the same tab', { searchQuery: 'x' }, (a) => a.setActiveTab('history'), { activeTab: 'history', searchQuery: '' }],
  ['setActiveTab switches tab', { searchQuery: 'x' }, (a) => a.setActiveTab('snippets'), { activeTab: 'snippets', searchQuery: '' }],
  ['setSearchQuery keeps the text as typed', {}, (a) => a.setSearchQuery('  Ab '), { searchQuery: '  Ab ' }],
  ['setClipboardHistory replaces the list', { clipboardHistory: [entry(1)] }, (a) => a.setClipboardHistory([entry(2)]), { clipboardHistory: [entry(2)] }],
  [
    'prependClipboardEntry moves a known hash to the top, length unchanged',
    { clipboardHistory: [entry(1), entry(2), entry(3)] },
    (a) => a.prependClipboardEntry(entry(9, { content_hash: 'hash-2' })),
    { clipboardHistory: [entry(9, { content_hash: 'hash-2' }), entry(1), entry(3)] },
  ],
  [
    'prependClipboardEntry puts a new capture first below the pinned entries, as the next listing would',
    { clipboardHistory: [entry(1, { is_pinned: 1 }), entry(3, { is_pinned: true }), entry(4)] },
    (a) => a.prependClipboardEntry(entry(2)),
    { clipboardHistory: [entry(1, { is_pinned: 1 }), entry(3, { is_pinned: true }), entry(2), entry(4)] },
  ],
  [
    'prependClipboardEntry puts a pinned entry copied again first of all',
    { clipboardHistory: [entry(1, { is_pinned: 1 }), entry(2, { is_pinned: 1 }), entry(4)] },
    (a) => a.prependClipboardEntry(entry(2, { is_pinned: 1 })),
    { clipboardHistory: [entry(2, { is_pinned: 1 }), entry(1, { is_pinned: 1 }), entry(4)] },
  ],
  [
    'prependClipboardEntry after pinned entries only goes last',
    { clipboardHistory: [entry(1, { is_pinned: 1 })] },
    (a) => a.prependClipboardEntry(entry(2)),
    { clipboardHistory: [entry(1, { is_pinned: 1 }), entry(2)] },
  ],
  ['removeClipboardEntry drops that id', { clipboardHistory: [entry(1), entry(2)] }, (a) => a.removeClipboardEntry(1), { clipboardHistory: [entry(2)] }],
  ['removeClipboardEntry of an unknown id changes nothing', { clipboardHistory: [entry(1)] }, (a) => a.removeClipboardEntry(7), { clipboardHistory: [entry(1)] }],
  [
    'toggleEntryPin turns 0 into true in place',
    { clipboardHistory: [entry(1), entry(2, { is_pinned: 0 })] },
    (a) => a.toggleEntryPin(2),
    { clipboardHistory: [entry(1), entry(2, { is_pinned: true })] },
  ],
  [
    'toggleEntryPin turns true into false',
    { clipboardHistory: [entry(2, { is_pinned: true })] },
    (a) => a.toggleEntryPin(2),
    { clipboardHistory: [entry(2, { is_pinned: false })] },
  ],
  [
    'clearUnpinnedClipboardEntries keeps 1 and true',
    { clipboardHistory: [entry(1, { is_pinned: 1 }), entry(2, { is_pinned: 0 }), entry(3, { is_pinned: true }), entry(4, { is_pinned: false })] },
    (a) => a.clearUnpinnedClipboardEntries(),
    { clipboardHistory: [entry(1, { is_pinned: 1 }), entry(3, { is_pinned: true })] },
  ],
  ['setSnippets replaces the list', {}, (a) => a.setSnippets([s1, s2]), { snippets: [s1, s2] }],
  ['removeSnippet drops that id', { snippets: [s1, s2] }, (a) => a.removeSnippet(1), { snippets: [s2] }],
  ['setEditingSnippet opens the editor on a snippet', {}, (a) => a.setEditingSnippet(s1), { editingSnippet: s1, showSnippetEditor: true }],
  ['setEditingSnippet(null) closes the editor', { editingSnippet: s1, showSnippetEditor: true }, (a) => a.setEditingSnippet(null), { editingSnippet: null, showSnippetEditor: false }],
  ['setShowSnippetEditor(true) opens it on a new snippet', { editingSnippet: s1 }, (a) => a.setShowSnippetEditor(true), { editingSnippet: null, showSnippetEditor: true }],
  ['setShowSnippetEditor(false) closes it', { editingSnippet: s1, showSnippetEditor: true }, (a) => a.setShowSnippetEditor(false), { editingSnippet: null, showSnippetEditor: false }],
  ['setShowSettings', {}, (a) => a.setShowSettings(true), { showSettings: true }],
  ['setHoveredItem', {}, (a) => a.setHoveredItem({ type: 'snippet', snippet: s1 }), { hoveredItem: { type: 'snippet', snippet: s1 } }],
  ['setHoveredItemY', {}, (a) => a.setHoveredItemY(120), { hoveredItemY: 120 }],
];

describe('panelStore actions', () => {
  beforeEach(() => usePanelStore.setState(initialPanelState));

  it.each(cases)('%s', (_, before, act, after) => {
    usePanelStore.setState(before);
    const old = usePanelStore.getState();
    const oldLists = { history: old.clipboardHistory, snippets: old.snippets };

    act(usePanelStore.getState());

    const now = usePanelStore.getState();
    expect(now).not.toBe(old);
    for (const key of Object.keys(initialPanelState) as (keyof PanelState)[]) {
      const expected = key in after ? after[key] : old[key];
      expect(now[key], key).toEqual(expected);
    }
    // Lists are replaced, never changed in place.
    expect(oldLists.history).toEqual(before.clipboardHistory ?? []);
    expect(oldLists.snippets).toEqual(before.snippets ?? []);
  });

  it('notifies subscribers after every action, also one that changes nothing', () => {
    const seen: unknown[] = [];
    const stop = usePanelStore.subscribe((state) => seen.push(state.searchQuery));
    usePanelStore.getState().setSearchQuery('');
    usePanelStore.getState().setSearchQuery('');
    stop();
    expect(seen).toEqual(['', '']);
  });
});

describe('platform labels', () => {
  it.each([
    ['MacIntel', true, '⌘', '⌥', '⌥⌫'],
    ['Win32', false, 'Ctrl', 'Alt', 'Alt+Del'],
    ['Linux x86_64', false, 'Ctrl', 'Alt', 'Alt+Del'],
  ])('%s → mac %s, labels %s %s %s', (platform, mac, mod, alt, del) => {
    expect(isMacPlatform(platform)).toBe(mac);
    expect(keyLabelsFor(mac)).toEqual({ modKeyLabel: mod, altKeyLabel: alt, deleteKeyLabel: del });
  });
});
