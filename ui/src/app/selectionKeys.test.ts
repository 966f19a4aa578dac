import { beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../test/fakeChannel';
import { commands, fakeDb, history, snippets } from '../test/fakeData';
import { entry, snippet } from '../test/records';
import { initialPanelState, usePanelStore, type PanelState } from '../store/panelStore';
import { handleShellKey } from './shellKeys';
import { listArrived, useSelectionStore } from '../store/listSelection';

vi.mock('../features/history/api', async () => (await import('../test/fakeData')).history);
vi.mock('../features/snippets/api', async () => (await import('../test/fakeData')).snippets);
vi.mock('../lib/commands', async () => (await import('../test/fakeData')).commands);
vi.mock('../lib/pasteSetting', async () => ({ pasteAfterChoosing: async () => true }));

const three = [entry(1, { content: 'first' }), entry(2, { content: 'second' }), entry(3, { content: 'third' })];

function searchField(): HTMLElement {
  const input = document.createElement('input');
  input.name = 'search';
  return input;
}
const otherField = () => document.createElement('textarea');
const body = () => document.body;

function press(init: KeyboardEventInit, target: HTMLElement) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  handleShellKey(event, () => undefined);
  return event;
}

beforeEach(() => {
  fakeDb.reset();
  vi.useRealTimers();
  usePanelStore.setState({ ...initialPanelState, clipboardHistory: three });
  useSelectionStore.getState().select(0);
});

describe('keys of the selection', () => {
  type Row = [string, Partial<PanelState>, number, KeyboardEventInit, () => HTMLElement, boolean, number];
  // name, store, selected before, key, target, default suppressed, selected after
  const table: Row[] = [
    ['Down from the search field moves the selection', {}, 0, { key: 'ArrowDown' }, searchField, true, 1],
    ['Up on the first row stays there', {}, 0, { key: 'ArrowUp' }, searchField, true, 0],
    ['End outside a text field goes to the last row', {}, 0, { key: 'End' }, body, true, 2],
    ['End in a search field with text is left to the text', { searchQuery: 'x' }, 0, { key: 'End' }, searchField, false, 0],
    ['End in an empty search field goes to the last row', { searchQuery: '' }, 0, { key: 'End' }, searchField, true, 2],
    ['Down in another text field is left to it', {}, 0, { key: 'ArrowDown' }, otherField, false, 0],
    ['Down with the settings open is left to them', { showSettings: true }, 0, { key: 'ArrowDown' }, body, false, 0],
  ];
  it.each(table)('%s', (_name, state, before, init, target, suppressed, after) => {
    usePanelStore.setState(state);
    useSelectionStore.getState().select(before);
    const event = press(init, target());
    expect(event.defaultPrevented).toBe(suppressed);
    expect(useSelectionStore.getState().index).toBe(after);
  });

  it('Enter from the search field pastes the current row at once and starts the next show afresh; Shift+Enter only copies', async () => {
    vi.useFakeTimers();
    usePanelStore.setState({ searchQuery: '' });
    useSelectionStore.getState().select(1);
    expect(press({ key: 'Enter' }, searchField()).defaultPrevented).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    // No toast and no 300 ms wait before the paste.
    expect(commands.copyText).toHaveBeenCalledWith('second');
    expect(commands.pasteIntoPreviousWindow).toHaveBeenCalledOnce();
    expect(useSelectionStore.getState().index).toBe(0);

    useSelectionStore.getState().select(1);
    press({ key: 'Enter', shiftKey: true }, searchField());
    await vi.advanceTimersByTimeAsync(0);
    expect(commands.copyText).toHaveBeenLastCalledWith('second');
    expect(commands.hidePanel).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(300);
    expect(commands.hidePanel).toHaveBeenCalledOnce();
    expect(commands.pasteIntoPreviousWindow).toHaveBeenCalledOnce();
  });

  // A focused button does what a button does: Enter on it chooses nothing.
  it.each([
    ['the Snippets tab', () => Object.assign(document.createElement('button'), { role: 'tab' })],
    ['the Settings button', () => Object.assign(document.createElement('button'), { ariaLabel: 'Settings' })],
    ['the clear-search button', () => Object.assign(document.createElement('button'), { ariaLabel: 'Clear search' })],
    ['a focused row (it chooses itself)', () => Object.assign(document.createElement('div'), { className: 'item-row' })],
  ])('Enter on %s is left to it', async (_name, target) => {
    expect(press({ key: 'Enter' }, target()).defaultPrevented).toBe(false);
    await settle();
    expect(commands.copyText).not.toHaveBeenCalled();
  });

  it('Alt+Delete deletes the selected row from the search field; Alt+Backspace there edits the text', async () => {
    useSelectionStore.getState().select(2);
    expect(press({ key: 'Backspace', altKey: true }, searchField()).defaultPrevented).toBe(false);
    await settle();
    expect(history.deleteClipboardEntry).not.toHaveBeenCalled();
    expect(press({ key: 'Delete', altKey: true }, searchField()).defaultPrevented).toBe(true);
    await settle();
    expect(history.deleteClipboardEntry).toHaveBeenCalledWith(3);
    expect(usePanelStore.getState().clipboardHistory.map((e) => e.id)).toEqual([1, 2]);
  });

  it('the Alt keys act on the current row, never on a row under a resting pointer', async () => {
    usePanelStore.setState({ hoveredItem: { type: 'clipboard', entry: three[0]! } });
    useSelectionStore.getState().select(2);
    press({ key: 'p', altKey: true }, searchField());
    await settle();
    expect(history.toggleClipboardPin).toHaveBeenCalledWith(3);
    expect(history.toggleClipboardPin).not.toHaveBeenCalledWith(1);

    const kept = snippet(7);
    usePanelStore.setState({ activeTab: 'snippets', snippets: [kept], hoveredItem: null });
    useSelectionStore.getState().select(0);
    expect(press({ key: 'e', altKey: true }, searchField()).defaultPrevented).toBe(true);
    expect(usePanelStore.getState().editingSnippet).toEqual(kept);
    expect(snippets.deleteSnippet).not.toHaveBeenCalled();
  });

  it('Alt+P and Alt+E go by the character typed, not the key position', async () => {
    // Dvorak: the key in QWERTY's P place types "l"; the one typing "p" sits elsewhere.
    press({ key: 'l', code: 'KeyP', altKey: true }, searchField());
    await settle();
    expect(history.toggleClipboardPin).not.toHaveBeenCalled();
    press({ key: 'p', code: 'KeyR', altKey: true }, searchField());
    await settle();
    expect(history.toggleClipboardPin).toHaveBeenCalledWith(1);
  });

  it('keys pressed while the typed search is on its way act on the list it brings', async () => {
    usePanelStore.setState({ searchQuery: 'ex' });
    expect(press({ key: 'ArrowDown' }, searchField()).defaultPrevented).toBe(true);
    press({ key: 'Enter' }, searchField());
    await settle();
    // Nothing acted on the old list.
    expect(useSelectionStore.getState().index).toBe(0);
    expect(commands.copyText).not.toHaveBeenCalled();
    const matches = [entry(8, { content: 'ex one' }), entry(9, { content: 'ex two' })];
    usePanelStore.setState({ clipboardHistory: matches });
    listArrived('ex', true);
    await settle();
    expect(commands.copyText).toHaveBeenCalledWith('ex two');
  });

  it('keys wait no longer when the search text goes back to the listed one', async () => {
    usePanelStore.setState({ searchQuery: 'e' });
    press({ key: 'ArrowDown' }, searchField());
    expect(useSelectionStore.getState().index).toBe(0);
    usePanelStore.setState({ searchQuery: '' });
    expect(useSelectionStore.getState().index).toBe(1);
  });
});
