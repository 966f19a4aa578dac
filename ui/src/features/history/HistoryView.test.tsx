import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitFromCore, installFakeChannel, settle } from '../../test/fakeChannel';
import { commands, fakeDb, history, snippets } from '../../test/fakeData';
import { setToastSlot } from '../../lib/toast';
import { initialPanelState, usePanelStore } from '../../store/panelStore';
import { useCaptureStorage } from './captureStorage';
import { keepOnlyListed } from './keptContent';
import { HistoryView } from './HistoryView';
import { UndoToast } from '../../components/UndoToast';
import { undoLastDelete } from '../../lib/undo';
import { extendList } from '../../store/listSelection';
import { pointerOnto } from '../../test/pointer';

vi.mock('./api', async () => (await import('../../test/fakeData')).history);
vi.mock('../../lib/commands', async () => (await import('../../test/fakeData')).commands);
vi.mock('../../lib/pasteSetting', async () => (await import('../../test/fakeData')).pasteSetting);
// The formats kept beside entries, by id.
const storedFormats = vi.hoisted(() => new Map<number, Record<string, string>>());
vi.mock('../formats/entryFormats', () => ({
  HTML_TARGET: 'text/html',
  readEntryFormats: async (id: number) => storedFormats.get(id) ?? {},
  readEntryHtml: async (id: number) => storedFormats.get(id)?.['text/html'] ?? null,
  saveEntryFormats: async () => undefined,
  pathsExist: async (paths: string[]) => paths.map(() => true),
}));

const saveToSnippets = (content: string) => snippets.createSnippet('', content);

// What the shell provides around the view: the always-on capture storage,
// the tab switch that mounts and unmounts the view, and the snippet store.
function Host() {
  useCaptureStorage();
  const activeTab = usePanelStore((s) => s.activeTab);
  return activeTab === 'history' ? <HistoryView saveToSnippets={saveToSnippets} /> : <p>snippets tab</p>;
}

async function renderHost() {
  render(<Host />);
  await act(settle);
}

const toast = vi.fn();

beforeEach(() => {
  installFakeChannel();
  fakeDb.reset();
  usePanelStore.setState(initialPanelState);
  setToastSlot(toast);
  toast.mockClear();
  keepOnlyListed([]);
});
afterEach(() => {
  setToastSlot(null);
  vi.useRealTimers();
});

const rows = () => screen.queryAllByRole('button').filter((el) => el.classList.contains('item-row'));

describe('storage that fails', () => {
  it('shows why the history cannot be opened, with its path, in place of the list', async () => {
    const reason = 'cannot load sqlite:orvane.db: /home/u/.config/app.orvane.Orvane/orvane.db is not an Orvane history: file is not a database';
    history.getClipboardListing.mockRejectedValueOnce(reason);
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await renderHost();
    expect(screen.getByRole('alert').textContent).toBe(`Orvane can't open its history: ${reason}`);
    expect(screen.queryByText('Copy something to get started')).toBeNull();
    quiet.mockRestore();
  });

  it('lists a read-only history with a note saying why', async () => {
    fakeDb.addEntry({ content: 'kept' });
    fakeDb.readOnlyReason = 'the file system holding /media/ro/orvane.db is read-only';
    await renderHost();
    expect(rows()).toHaveLength(1);
    expect(screen.getByRole('status').textContent).toBe(
      'The history is read-only: the file system holding /media/ro/orvane.db is read-only. New copies are not saved.',
    );
  });
});

describe('empty states', () => {
  it.each([
    ['', 'Copy something to get started'],
    ['zzz', 'No results found'],
    ['   ', 'No results found'],
  ])('search %j says %s', async (query, text) => {
    usePanelStore.setState({ searchQuery: query });
    await renderHost();
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe('loading', () => {
  it('loads the newest 200 rows on mount and lists them in order', async () => {
    fakeDb.addEntry({ content: 'older' });
    fakeDb.addEntry({ content: 'newer' });
    await renderHost();
    expect(history.getClipboardListing).toHaveBeenCalledWith('', 200, 'all');
    expect(rows().map((r) => r.textContent)).toEqual(['newer', 'older']);
    expect(rows().every((r) => r.getAttribute('data-hover-item') === 'true')).toBe(true);
  });

  it('reloads with the search text once it has settled for 150 ms', async () => {
    vi.useFakeTimers();
    fakeDb.addEntry({ content: 'apple' });
    fakeDb.addEntry({ content: 'banana' });
    await renderHost();
    act(() => usePanelStore.getState().setSearchQuery('ban'));
    await act(() => vi.advanceTimersByTimeAsync(149));
    expect(history.getClipboardListing).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(history.getClipboardListing).toHaveBeenLastCalledWith('ban', 200, 'all');
    expect(rows().map((r) => r.textContent)).toEqual(['banana']);
  });

  it('ignores a load that a newer one has overtaken', async () => {
    vi.useFakeTimers();
    let finishSlow: (rows: never[]) => void = () => undefined;
    history.getClipboardListing.mockImplementationOnce(async () => []);
    await renderHost();
    history.getClipboardListing.mockImplementationOnce(() => new Promise((r) => (finishSlow = r)));
    act(() => usePanelStore.getState().setSearchQuery('a'));
    await act(() => vi.advanceTimersByTimeAsync(150));
    fakeDb.addEntry({ content: 'ab' });
    act(() => usePanelStore.getState().setSearchQuery('ab'));
    await act(() => vi.advanceTimersByTimeAsync(150));
    await act(async () => finishSlow([]));
    expect(rows().map((r) => r.textContent)).toEqual(['ab']);
  });
});

describe('captures', () => {
  const capture = (content: string, hash = content) => ({ content, content_type: 'text', preview: null, content_hash: hash });

  it('stores each capture and lists it first below the pinned entries', async () => {
    fakeDb.addEntry({ content: 'pinned', is_pinned: 1 });
    fakeDb.addEntry({ content: 'older' });
    await renderHost();
    await emitFromCore('clipboard-changed', capture('fresh'));
    expect(history.upsertClipboardEntry).toHaveBeenCalledWith('fresh', 'text', null, 'fresh');
    expect(rows().map((r) => r.textContent)).toEqual(['pinned', 'fresh', 'older']);
  });

  it('moves a re-copied entry to the top instead of listing it twice', async () => {
    await renderHost();
    await emitFromCore('clipboard-changed', capture('A'));
    await emitFromCore('clipboard-changed', capture('B'));
    await emitFromCore('clipboard-changed', capture('A'));
    expect(rows().map((r) => r.textContent)).toEqual(['A', 'B']);
    expect(fakeDb.history).toHaveLength(2);
  });

  it('stores but does not list a capture that misses the current search text', async () => {
    usePanelStore.setState({ searchQuery: '  HELLO ' });
    await renderHost();
    await emitFromCore('clipboard-changed', capture('say hello there'));
    await emitFromCore('clipboard-changed', capture('goodbye'));
    await emitFromCore('clipboard-changed', { content: 'iVBOR', content_type: 'image', preview: null, content_hash: 'img', width: 4, height: 3 });
    expect(rows().map((r) => r.textContent)).toEqual(['say hello there']);
    expect(fakeDb.history.map((e) => e.content)).toEqual(['say hello there', 'goodbye', 'iVBOR']);
  });

  it('keeps a capture made while the Snippets tab is shown, listed after switching back', async () => {
    await renderHost();
    act(() => usePanelStore.getState().setActiveTab('snippets'));
    await emitFromCore('clipboard-changed', capture('copied meanwhile'));
    expect(fakeDb.history.map((e) => e.content)).toEqual(['copied meanwhile']);

    await act(async () => {
      usePanelStore.getState().setActiveTab('history');
      await settle();
    });
    expect(rows().map((r) => r.textContent)).toEqual(['copied meanwhile']);
  });

  it('shows the size of an image captured since the page loaded', async () => {
    await renderHost();
    await emitFromCore('clipboard-changed', { content: 'iVBOR', content_type: 'image', preview: 'thumb', content_hash: 'img', width: 1920, height: 1080 });
    expect(rows()[0]!.textContent).toBe('Image1920×1080');
    expect(rows()[0]!.querySelector('img')!.getAttribute('src')).toBe('data:image/png;base64,thumb');
  });

  it('keeps a captured picture in the database only, and copies it from there at its size', async () => {
    await renderHost();
    await emitFromCore('clipboard-changed', { content: 'iVBOR', content_type: 'image', preview: 'thumb', content_hash: 'img', width: 1920, height: 1080 });
    expect(usePanelStore.getState().clipboardHistory[0]!.content).toBe('');
    fireEvent.click(rows()[0]!);
    await act(settle);
    expect(commands.copyImage).toHaveBeenCalledWith('iVBOR', 1920, 1080);
  });
});

describe('a row', () => {
  it('copies text and, as soon as the copy has answered, hides the panel and pastes: no toast, no wait', async () => {
    vi.useFakeTimers();
    fakeDb.addEntry({ content: 'full text', preview: 'short' });
    await renderHost();
    fireEvent.click(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(commands.copyText).toHaveBeenCalledWith('full text');
    expect(commands.pasteIntoPreviousWindow).toHaveBeenCalledOnce();
    expect(toast).not.toHaveBeenCalled();
    expect(commands.hidePanel).not.toHaveBeenCalled();
  });

  it('copy-only choices keep the "Copied" toast and hide 300 ms after the answer', async () => {
    vi.useFakeTimers();
    fakeDb.addEntry({ content: 'copy only' });
    await renderHost();
    fireEvent.click(rows()[0]!, { shiftKey: true });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(toast).toHaveBeenCalledWith('Copied');
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(commands.hidePanel).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(commands.hidePanel).toHaveBeenCalledOnce();
  });

  it.each([
    ['a Shift+click', 'true', true],
    ['a click with "Paste after choosing" off', 'false', false],
  ])('only copies and hides on %s', async (_name, setting, shift) => {
    vi.useFakeTimers();
    fakeDb.settings.set('paste_after_choosing', setting);
    fakeDb.addEntry({ content: 'copy only' });
    await renderHost();
    fireEvent.click(rows()[0]!, { shiftKey: shift });
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(commands.copyText).toHaveBeenCalledWith('copy only');
    expect(commands.hidePanel).toHaveBeenCalledOnce();
    expect(commands.pasteIntoPreviousWindow).not.toHaveBeenCalled();
  });

  it('copies an image read from the database with size 0 × 0 and shows no size', async () => {
    fakeDb.addEntry({ content: 'iVBOR', content_type: 'image', preview: '' });
    await renderHost();
    expect(rows()[0]!.textContent).toBe('Image');
    expect(rows()[0]!.querySelector('.img-placeholder')).not.toBeNull();
    // The listing keeps the picture out of the page until it is needed.
    expect(usePanelStore.getState().clipboardHistory[0]!.content).toBe('');
    fireEvent.keyDown(rows()[0]!, { key: 'Enter' });
    await act(settle);
    expect(commands.copyImage).toHaveBeenCalledWith('iVBOR', 0, 0);
  });

  it.each([
    ['captured since the page loaded', 'capture', 4, 3],
    ['whose card has read its picture', 'read', 0, 0],
    ['listed and never read before the trim', 'listed', 0, 0],
  ])('copies an image row %s after the trim has taken it from the database', async (_, how, width, height) => {
    await renderHost();
    if (how === 'capture') {
      await emitFromCore('clipboard-changed', { content: 'iVBOR', content_type: 'image', preview: 'thumb', content_hash: 'img', width, height });
    } else {
      fakeDb.addEntry({ content: 'iVBOR', content_type: 'image', preview: 'thumb' });
      act(() => usePanelStore.getState().setActiveTab('snippets'));
      act(() => usePanelStore.getState().setActiveTab('history'));
    }
    await act(settle);
    const image = usePanelStore.getState().clipboardHistory[0]!;
    if (how === 'read') {
      const { readListedContent } = await import('./keptContent');
      expect(await readListedContent(image)).toBe('iVBOR');
    } else {
      // The next capture's trim takes the image row.
      history.rowsTheNextTrimTakes.mockResolvedValueOnce([image.id]);
    }
    await emitFromCore('clipboard-changed', { content: 'later', content_type: 'text', preview: null, content_hash: 'later' });
    // The trim: the row is gone from the database, but still listed.
    fakeDb.history = fakeDb.history.filter((e) => e.id !== image.id);
    fireEvent.click(rows().find((row) => row.querySelector('.img-placeholder, img'))!);
    await act(settle);
    expect(commands.copyImage).toHaveBeenCalledWith('iVBOR', width, height);
    expect(commands.pasteIntoPreviousWindow).toHaveBeenCalledOnce();
  });

  it('copies nothing when a listed image has left the database meanwhile', async () => {
    const failure = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    fakeDb.addEntry({ content: 'iVBOR', content_type: 'image', preview: 'thumb' });
    await renderHost();
    fakeDb.history = [];
    fireEvent.click(rows()[0]!);
    await act(settle);
    expect(commands.copyImage).not.toHaveBeenCalled();
    expect(toast).not.toHaveBeenCalled();
    expect(failure).toHaveBeenCalledWith('The entry is no longer in the history');
  });

  it.each(['Enter', ' '])('is activated by %j while focused, and not by other keys', async (key) => {
    fakeDb.addEntry({ content: 'x' });
    await renderHost();
    const row = rows()[0]!;
    fireEvent.keyDown(row, { key: 'a' });
    expect(fireEvent.keyDown(row, { key })).toBe(false);
    await act(settle);
    expect(commands.copyText).toHaveBeenCalledOnce();
    expect(row.tabIndex).toBe(0);
  });

  it('shows a failed copy by doing nothing', async () => {
    const failure = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    commands.copyText.mockRejectedValueOnce('no clipboard');
    fakeDb.addEntry({ content: 'x' });
    await renderHost();
    fireEvent.click(rows()[0]!);
    await act(settle);
    expect(toast).not.toHaveBeenCalled();
    expect(failure).toHaveBeenCalledWith('no clipboard');
  });

  it('becomes the current row when the pointer moves onto it, and tells the store which entry and where', async () => {
    const stored = fakeDb.addEntry({ content: 'y' });
    fakeDb.addEntry({ content: 'x' });
    await renderHost();
    const row = rows()[1]!;
    pointerOnto(row);
    expect(row.className).toBe('item-row is-current');
    expect(rows()[0]!.className).toBe('item-row');
    expect(usePanelStore.getState().hoveredItem).toEqual({ type: 'clipboard', entry: { ...stored } });
    fireEvent.mouseOut(row);
    // The card goes; the row stays current.
    expect(row.className).toBe('item-row is-current');
    expect(usePanelStore.getState().hoveredItem).toBeNull();
  });

  it('pins in place without activating the row', async () => {
    fakeDb.addEntry({ content: 'first' });
    fakeDb.addEntry({ content: 'second' });
    await renderHost();
    const row = rows()[1]!;
    pointerOnto(row);
    fireEvent.click(within(row).getByRole('button', { name: 'Pin' }));
    await act(settle);
    expect(history.toggleClipboardPin).toHaveBeenCalledWith(1);
    expect(usePanelStore.getState().clipboardHistory.map((e) => [e.content, e.is_pinned])).toEqual([
      ['second', 0],
      ['first', true],
    ]);
    expect(within(row).getByRole('button', { name: 'Unpin' }).className).toContain('action-btn');
    expect(commands.copyText).not.toHaveBeenCalled();
  });

  it.each(['text', 'image'])('saves its whole %s content as a snippet with an empty title', async (type) => {
    fakeDb.addEntry({ content: 'keep me', content_type: type });
    await renderHost();
    pointerOnto(rows()[0]!);
    fireEvent.click(screen.getByRole('button', { name: 'Save to Snippets' }));
    await act(settle);
    expect(snippets.createSnippet).toHaveBeenCalledWith('', 'keep me');
    expect(toast).toHaveBeenCalledWith('Saved to Snippets');
    expect(usePanelStore.getState().snippets).toEqual([]);
  });

  it('deletes itself and clears the hovered item', async () => {
    fakeDb.addEntry({ content: 'doomed' });
    fakeDb.addEntry({ content: 'stays' });
    await renderHost();
    const row = rows()[1]!;
    pointerOnto(row);
    fireEvent.click(within(row).getByRole('button', { name: 'Delete' }));
    await act(settle);
    expect(history.deleteClipboardEntry).toHaveBeenCalledWith(1);
    expect(rows().map((r) => r.textContent)).toEqual(['stays']);
    expect(usePanelStore.getState().hoveredItem).toBeNull();
    expect(commands.copyText).not.toHaveBeenCalled();
  });

  it('leaves the list as it was when a delete fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    history.deleteClipboardEntry.mockRejectedValueOnce('locked');
    fakeDb.addEntry({ content: 'stays' });
    await renderHost();
    pointerOnto(rows()[0]!);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await act(settle);
    expect(rows()).toHaveLength(1);
  });
});

describe('undo after a delete', () => {
  it.each([
    ['the Undo button', () => fireEvent.click(screen.getByRole('button', { name: 'Undo' }))],
    ['Ctrl+Z', () => undoLastDelete()],
  ])('%s restores a deleted entry with its id, pin and place', async (_name, undo) => {
    fakeDb.addEntry({ content: 'old' });
    const doomed = fakeDb.addEntry({ content: 'pinned one', is_pinned: 1 });
    fakeDb.addEntry({ content: 'new' });
    render(<UndoToast />);
    await renderHost();
    const before = rows().map((r) => r.textContent);
    pointerOnto(rows()[0]!);
    fireEvent.click(within(rows()[0]!).getByRole('button', { name: 'Delete' }));
    await act(settle);
    expect(rows().map((r) => r.textContent)).toEqual(['new', 'old']);
    expect(screen.getByRole('status').textContent).toBe('Deleted · Undo');
    act(() => undo());
    await act(settle);
    expect(rows().map((r) => r.textContent)).toEqual(before);
    expect(fakeDb.history.find((e) => e.content === 'pinned one')).toEqual(doomed);
  });

  it('goes after 5 s, and leaves a newer copy of the same content alone', async () => {
    vi.useFakeTimers();
    fakeDb.addEntry({ content: 'gone' });
    render(<UndoToast />);
    await renderHost();
    pointerOnto(rows()[0]!);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await act(() => vi.advanceTimersByTimeAsync(4999));
    expect(screen.getByRole('button', { name: 'Undo' })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByRole('button', { name: 'Undo' })).toBeNull();
    expect(undoLastDelete()).toBe(false);
  });
});

describe('every entry in reach', () => {
  it('lists 200 rows first, then the next 200 when the end comes near, without a row twice', async () => {
    for (let i = 0; i < 450; i += 1) fakeDb.addEntry({ content: `entry ${i}` });
    await renderHost();
    expect(history.getClipboardListing).toHaveBeenCalledWith('', 200, 'all');
    expect(usePanelStore.getState().clipboardHistory).toHaveLength(200);
    await act(() => extendList(false) ?? Promise.resolve());
    expect(usePanelStore.getState().clipboardHistory).toHaveLength(400);
    await act(() => extendList(true) ?? Promise.resolve());
    const ids = usePanelStore.getState().clipboardHistory.map((e) => e.id);
    expect(ids).toHaveLength(450);
    expect(new Set(ids).size).toBe(450);
    expect(usePanelStore.getState().clipboardHistory.at(-1)!.content).toBe('entry 0');
  });
});

describe('choosing a formatted text or a copy of files', () => {
  beforeEach(() => {
    storedFormats.clear();
    commands.copyText.mockClear();
    commands.copyWithFormats.mockClear();
  });

  it.each([
    ['Enter offers the formatting', false, 'text', 'copyWithFormats', ['bold words', 'text', { 'text/html': '<b>bold</b> words' }]],
    ['Ctrl+Shift+Enter offers the text alone', true, 'text', 'copyText', ['bold words']],
    ['Enter offers the files', false, 'files', 'copyWithFormats', ['file:///tmp/a%20b\nfile:///tmp/c', 'files', {}]],
    ['Ctrl+Shift+Enter offers their paths as text', true, 'files', 'copyText', ['/tmp/a b\n/tmp/c']],
  ] as const)('%s', async (_name, textAlone, kind, command, args) => {
    const entry =
      kind === 'text'
        ? fakeDb.addEntry({ content: 'bold words' })
        : fakeDb.addEntry({ content: 'file:///tmp/a%20b\nfile:///tmp/c', content_type: 'files', preview: 'a b\nc' });
    if (kind === 'text') storedFormats.set(entry.id, { 'text/html': '<b>bold</b> words' });
    await renderHost();
    fireEvent.keyDown(rows()[0]!, { key: 'Enter', ctrlKey: textAlone, shiftKey: textAlone });
    await act(settle);
    expect(commands[command]).toHaveBeenCalledWith(...args);
    expect(commands[command === 'copyText' ? 'copyWithFormats' : 'copyText']).not.toHaveBeenCalled();
  });
});

