// The paste stack's keys through the page's one key handler: what stacks,
// what pastes, in which order, and what the keys that already held still do.
import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { commands, fakeDb } from '../test/fakeData';
import { entry, snippet } from '../test/records';
import { setToastSlot } from '../lib/toast';
import { initialPanelState, usePanelStore, type PanelState } from '../store/panelStore';
import { useSelectionStore } from '../store/listSelection';
import { usePasteStack } from '../store/pasteStack';
import { usePanelShown } from './panelShown';
import { handleShellKey } from './shellKeys';

vi.mock('../features/history/api', async () => (await import('../test/fakeData')).history);
vi.mock('../features/snippets/api', async () => (await import('../test/fakeData')).snippets);
vi.mock('../lib/commands', async () => (await import('../test/fakeData')).commands);
vi.mock('../lib/pasteSetting', async () => (await import('../test/fakeData')).pasteSetting);
vi.mock('../lib/stackSeparator', async () => (await import('../test/fakeData')).stackSeparator);

const three = [entry(1, { content: 'first' }), entry(2, { content: 'second' }), entry(3, { content: 'third' })];

function searchField(): HTMLElement {
  const input = document.createElement('input');
  input.name = 'search';
  return input;
}
function row(): HTMLElement {
  const div = document.createElement('div');
  div.dataset.hoverItem = 'true';
  return div;
}
function rowButton(): HTMLElement {
  const button = document.createElement('button');
  row().appendChild(button);
  return button;
}
const otherField = () => document.createElement('textarea');

function press(init: KeyboardEventInit, target: HTMLElement) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  handleShellKey(event, () => undefined);
  return event;
}

const stacked = () => usePasteStack.getState().items.map((i) => (i.type === 'clipboard' ? i.entry.content : i.snippet.content));

/** Stacks the rows at these list positions with Ctrl+Enter from the search field. */
function stackRows(...indexes: number[]) {
  for (const index of indexes) {
    useSelectionStore.getState().select(index);
    press({ key: 'Enter', ctrlKey: true }, searchField());
  }
}

const toast = vi.fn();

beforeEach(() => {
  fakeDb.reset();
  vi.useRealTimers();
  usePanelStore.setState({ ...initialPanelState, clipboardHistory: three });
  useSelectionStore.getState().select(0);
  usePasteStack.setState({ items: [] });
  setToastSlot(toast);
  toast.mockClear();
});
afterEach(() => setToastSlot(null));

describe('stacking rows', () => {
  type Row = [string, Partial<PanelState>, KeyboardEventInit, () => HTMLElement, boolean, string[]];
  // name, store, key, target, default suppressed, stack after (current row: "second")
  const table: Row[] = [
    ['Ctrl+Enter from the search field stacks the current row', {}, { key: 'Enter', ctrlKey: true }, searchField, true, ['second']],
    ['Ctrl+Enter on a focused row button is the button\'s', {}, { key: 'Enter', ctrlKey: true }, rowButton, false, []],
    ['Ctrl+Enter in another text field is left to it', {}, { key: 'Enter', ctrlKey: true }, otherField, false, []],
    ['Ctrl+Enter with the settings open is left to them', { showSettings: true }, { key: 'Enter', ctrlKey: true }, searchField, false, []],
    ['Ctrl+Shift+Enter does not stack', {}, { key: 'Enter', ctrlKey: true, shiftKey: true }, searchField, false, []],
    ['Ctrl+Alt+Enter does not stack', {}, { key: 'Enter', ctrlKey: true, altKey: true }, searchField, false, []],
  ];
  it.each(table)('%s', (_name, state, init, target, suppressed, after) => {
    usePanelStore.setState(state);
    useSelectionStore.getState().select(1);
    const event = press(init, target());
    expect(event.defaultPrevented).toBe(suppressed);
    expect(stacked()).toEqual(after);
  });

  it('stacks in the order added, and Ctrl+Enter on a stacked row takes it out', () => {
    stackRows(2, 0, 1);
    expect(stacked()).toEqual(['third', 'first', 'second']);
    stackRows(0);
    expect(stacked()).toEqual(['third', 'second']);
  });

  it('an image row is not stacked, and the toast says why', () => {
    usePanelStore.setState({ clipboardHistory: [entry(9, { content_type: 'image', content: 'iVBOR' }), ...three] });
    stackRows(0);
    expect(stacked()).toEqual([]);
    expect(toast).toHaveBeenCalledWith('Only text can be stacked');
  });

  it('snippets stack too', () => {
    usePanelStore.setState({ activeTab: 'snippets', snippets: [snippet(5, { content: 'snip five' })] });
    stackRows(0);
    expect(stacked()).toEqual(['snip five']);
  });
});

describe('Enter with a stack', () => {
  it.each([
    ['from the search field', searchField],
    ['on a focused row', row],
  ])('pastes the stack joined by newlines in the order added, %s, not the current row; the stack is gone after', async (_name, target) => {
    vi.useFakeTimers();
    stackRows(2, 0, 1);
    useSelectionStore.getState().select(0);
    expect(press({ key: 'Enter' }, target()).defaultPrevented).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(commands.copyText).toHaveBeenCalledOnce();
    expect(commands.copyText).toHaveBeenCalledWith('third\nfirst\nsecond');
    expect(commands.pasteIntoPreviousWindow).toHaveBeenCalledOnce();
    expect(stacked()).toEqual([]);
  });

  it.each([
    ['a space', ' ', 'third first'],
    ['a tab', '\t', 'third\tfirst'],
    ['nothing', '', 'thirdfirst'],
    ['a custom text', ' | ', 'third | first'],
  ])('joins with %s when the setting says so, and adds none after the last', async (_name, separator, joined) => {
    vi.useFakeTimers();
    fakeDb.settings.set('paste_stack_separator', separator);
    stackRows(2, 0);
    press({ key: 'Enter' }, searchField());
    await vi.advanceTimersByTimeAsync(0);
    expect(commands.copyText).toHaveBeenCalledWith(joined);
  });

  it.each([
    ['Shift+Enter', { key: 'Enter', shiftKey: true }, 'true'],
    ['Enter while "Paste after choosing" is off', { key: 'Enter' }, 'false'],
  ])('%s copies the joined text only: toast, hide after 300 ms, no paste', async (_name, init, pasteSetting) => {
    vi.useFakeTimers();
    fakeDb.settings.set('paste_after_choosing', pasteSetting);
    stackRows(0, 1);
    press(init, searchField());
    await vi.advanceTimersByTimeAsync(0);
    expect(commands.copyText).toHaveBeenCalledWith('first\nsecond');
    expect(toast).toHaveBeenCalledWith('Copied');
    await vi.advanceTimersByTimeAsync(300);
    expect(commands.hidePanel).toHaveBeenCalledOnce();
    expect(commands.pasteIntoPreviousWindow).not.toHaveBeenCalled();
  });

  it('reads a listed text cut short in full before joining', async () => {
    vi.useFakeTimers();
    fakeDb.nextId = 10;
    const long = fakeDb.addEntry({ content: 'the whole long text', preview: 'the whole' });
    usePanelStore.setState({ clipboardHistory: [{ ...long, content: '', content_omitted: true }, ...three] });
    stackRows(0, 1);
    press({ key: 'Enter' }, searchField());
    await vi.advanceTimersByTimeAsync(0);
    expect(commands.copyText).toHaveBeenCalledWith('the whole long text\nfirst');
  });

  it('on a focused row button Enter is the button\'s, and without a stack Enter still chooses the current row', async () => {
    vi.useFakeTimers();
    stackRows(0);
    expect(press({ key: 'Enter' }, rowButton()).defaultPrevented).toBe(false);
    usePasteStack.getState().clear();
    useSelectionStore.getState().select(2);
    press({ key: 'Enter' }, searchField());
    await vi.advanceTimersByTimeAsync(0);
    expect(commands.copyText).toHaveBeenCalledOnce();
    expect(commands.copyText).toHaveBeenCalledWith('third');
  });

  it('a failed copy keeps the stack', async () => {
    vi.useFakeTimers();
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    commands.copyText.mockRejectedValueOnce('the clipboard is not available');
    stackRows(0, 1);
    press({ key: 'Enter' }, searchField());
    await vi.advanceTimersByTimeAsync(0);
    expect(stacked()).toEqual(['first', 'second']);
    expect(commands.pasteIntoPreviousWindow).not.toHaveBeenCalled();
    quiet.mockRestore();
  });
});

describe('Escape and hiding', () => {
  it('Escape clears the stack first and keeps the panel; the second Escape hides it', async () => {
    stackRows(0, 1);
    press({ key: 'Escape' }, searchField());
    expect(stacked()).toEqual([]);
    expect(commands.hidePanel).not.toHaveBeenCalled();
    press({ key: 'Escape' }, searchField());
    await Promise.resolve();
    expect(commands.hidePanel).toHaveBeenCalledOnce();
  });

  it('Escape with the settings open closes them and keeps the stack', () => {
    stackRows(0);
    usePanelStore.setState({ showSettings: true });
    press({ key: 'Escape' }, searchField());
    expect(usePanelStore.getState().showSettings).toBe(false);
    expect(stacked()).toEqual(['first']);
  });

  it('the stack lasts while the panel is shown and goes when it hides', () => {
    const visibility = vi.spyOn(document, 'visibilityState', 'get');
    const hook = renderHook(() => usePanelShown({ current: null }));
    stackRows(0, 1);
    visibility.mockReturnValue('visible');
    document.dispatchEvent(new Event('visibilitychange'));
    expect(stacked()).toEqual(['first', 'second']);
    visibility.mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    expect(stacked()).toEqual([]);
    hook.unmount();
    visibility.mockRestore();
  });
});
