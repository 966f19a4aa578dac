import { beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../test/fakeChannel';
import { commands, fakeDb, history, snippets } from '../test/fakeData';
import { entry, snippet } from '../test/records';
import { initialPanelState, usePanelStore, type PanelState } from '../store/panelStore';
import { handleShellKey } from './shellKeys';
import { useSelectionStore } from '../store/listSelection';

vi.mock('../features/history/api', async () => (await import('../test/fakeData')).history);
vi.mock('../features/snippets/api', async () => (await import('../test/fakeData')).snippets);
vi.mock('../lib/commands', async () => (await import('../test/fakeData')).commands);

const focusSearch = vi.fn();
const hoveredEntry = entry(1, { is_pinned: 0 });
const hoveredSnippet = snippet(2);

function press(init: KeyboardEventInit, target: HTMLElement = document.body) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  handleShellKey(event, focusSearch);
  return event;
}

function textInput(): HTMLElement {
  return document.createElement('input');
}

beforeEach(() => {
  fakeDb.reset();
  focusSearch.mockClear();
  usePanelStore.setState(initialPanelState);
  // The current row is the first of the list in each case.
  useSelectionStore.getState().select(0);
});

describe('shell keys', () => {
  type Row = [string, Partial<PanelState>, KeyboardEventInit, () => HTMLElement, boolean, Partial<PanelState> | null, () => void];
  const onEntry: Partial<PanelState> = { hoveredItem: { type: 'clipboard', entry: hoveredEntry }, clipboardHistory: [hoveredEntry] };
  const onSnippet: Partial<PanelState> = { activeTab: 'snippets', hoveredItem: { type: 'snippet', snippet: hoveredSnippet }, snippets: [hoveredSnippet] };
  const nothing = () => undefined;
  const body = () => document.body;

  const table: Row[] = [
    ['Escape closes settings first', { showSettings: true }, { key: 'Escape' }, body, false, { showSettings: false }, () => expect(commands.hidePanel).not.toHaveBeenCalled()],
    ['Escape hides the panel otherwise', {}, { key: 'Escape' }, body, false, null, () => expect(commands.hidePanel).toHaveBeenCalledOnce()],
    ['Escape hides while typing and keeps the search text', { searchQuery: 'abc' }, { key: 'Escape' }, textInput, false, { searchQuery: 'abc' }, () => expect(commands.hidePanel).toHaveBeenCalledOnce()],
    ['Alt+Backspace deletes the hovered entry', onEntry, { key: 'Backspace', altKey: true }, body, true, { clipboardHistory: [], hoveredItem: null }, () => expect(history.deleteClipboardEntry).toHaveBeenCalledWith(1)],
    ['Alt+Backspace deletes the hovered snippet', onSnippet, { key: 'Backspace', altKey: true }, body, true, { snippets: [], hoveredItem: null }, () => expect(snippets.deleteSnippet).toHaveBeenCalledWith(2)],
    ['Alt+Backspace while typing deletes nothing', onEntry, { key: 'Backspace', altKey: true }, textInput, false, onEntry, () => expect(history.deleteClipboardEntry).not.toHaveBeenCalled()],
    ['Alt+Backspace in a text area deletes nothing', onEntry, { key: 'Backspace', altKey: true }, () => document.createElement('textarea'), false, onEntry, () => expect(history.deleteClipboardEntry).not.toHaveBeenCalled()],
    ['Alt+Backspace with nothing hovered does nothing', {}, { key: 'Backspace', altKey: true }, body, false, null, nothing],
    ['Alt+P pins the hovered entry', onEntry, { key: 'p', altKey: true }, body, true, { clipboardHistory: [{ ...hoveredEntry, is_pinned: true }] }, () => expect(history.toggleClipboardPin).toHaveBeenCalledWith(1)],
    ['Alt+Shift+P pins too', onEntry, { key: 'P', altKey: true, shiftKey: true }, body, true, { clipboardHistory: [{ ...hoveredEntry, is_pinned: true }] }, nothing],
    ['Alt+P on a snippet does nothing', onSnippet, { key: 'p', altKey: true }, body, false, onSnippet, () => expect(history.toggleClipboardPin).not.toHaveBeenCalled()],
    ['Alt+P while typing does nothing', onEntry, { key: 'p', altKey: true }, textInput, false, onEntry, nothing],
    ['Alt+E opens the editor on the hovered snippet', onSnippet, { key: 'e', altKey: true }, body, true, { editingSnippet: hoveredSnippet, showSnippetEditor: true }, nothing],
    ['Alt+E on an entry does nothing', onEntry, { key: 'e', altKey: true }, body, false, { showSnippetEditor: false }, nothing],
    ['Ctrl+F focuses the search field', {}, { key: 'f', ctrlKey: true }, body, true, null, () => expect(focusSearch).toHaveBeenCalledOnce()],
    ['Ctrl+F works while typing', {}, { key: 'f', ctrlKey: true }, () => document.createElement('textarea'), true, null, () => expect(focusSearch).toHaveBeenCalledOnce()],
    ['Meta+F works as well', {}, { key: 'f', metaKey: true }, body, true, null, () => expect(focusSearch).toHaveBeenCalledOnce()],
    ['Ctrl+Shift+F does nothing', {}, { key: 'F', ctrlKey: true, shiftKey: true }, body, false, null, () => expect(focusSearch).not.toHaveBeenCalled()],
    ['plain f does nothing', {}, { key: 'f' }, body, false, null, () => expect(focusSearch).not.toHaveBeenCalled()],
    ['Ctrl+, opens settings', {}, { key: ',', ctrlKey: true }, body, true, { showSettings: true }, nothing],
    ['Ctrl+, closes settings', { showSettings: true }, { key: ',', ctrlKey: true }, body, true, { showSettings: false }, nothing],
    ['Ctrl+1 shows History and empties the search', { activeTab: 'snippets', searchQuery: 'x' }, { key: '1', ctrlKey: true }, body, true, { activeTab: 'history', searchQuery: '' }, nothing],
    ['Ctrl+1 on History empties the search too', { searchQuery: 'x' }, { key: '1', ctrlKey: true }, body, true, { activeTab: 'history', searchQuery: '' }, nothing],
    ['Ctrl+2 shows Snippets', {}, { key: '2', ctrlKey: true }, body, true, { activeTab: 'snippets' }, nothing],
  ];

  it.each(table)('%s', async (_, before, init, target, suppressed, after, check) => {
    usePanelStore.setState(before);
    const event = press(init, target());
    await settle();
    expect(event.defaultPrevented).toBe(suppressed);
    if (after) expect(usePanelStore.getState()).toMatchObject(after);
    check();
  });

  it('leaves the store alone when the database call of a key fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    history.deleteClipboardEntry.mockRejectedValueOnce('busy');
    usePanelStore.setState({ hoveredItem: { type: 'clipboard', entry: hoveredEntry }, clipboardHistory: [hoveredEntry] });
    press({ key: 'Backspace', altKey: true });
    await settle();
    expect(usePanelStore.getState().clipboardHistory).toEqual([hoveredEntry]);
    expect(usePanelStore.getState().hoveredItem).not.toBeNull();
  });

  it('tries Escape before anything else: Escape with Alt and a hovered row only hides', async () => {
    usePanelStore.setState({ hoveredItem: { type: 'clipboard', entry: hoveredEntry } });
    press({ key: 'Escape', altKey: true, ctrlKey: true });
    await settle();
    expect(commands.hidePanel).toHaveBeenCalledOnce();
    expect(history.deleteClipboardEntry).not.toHaveBeenCalled();
  });
});
