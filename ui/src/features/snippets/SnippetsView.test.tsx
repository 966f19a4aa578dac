import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitFromCore, installFakeChannel, settle } from '../../test/fakeChannel';
import { commands, fakeDb, snippets } from '../../test/fakeData';
import { setToastSlot } from '../../lib/toast';
import { initialPanelState, usePanelStore } from '../../store/panelStore';
import { SnippetsView } from './SnippetsView';
import { UndoToast } from '../../components/UndoToast';
import { pointerOnto } from '../../test/pointer';

vi.mock('./api', async () => (await import('../../test/fakeData')).snippets);
vi.mock('../../lib/commands', async () => (await import('../../test/fakeData')).commands);
vi.mock('../../lib/pasteSetting', async () => (await import('../../test/fakeData')).pasteSetting);

async function renderView() {
  render(<SnippetsView />);
  await act(settle);
}

const rows = () => screen.queryAllByRole('button').filter((el) => el.classList.contains('item-row'));
const saveButton = () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

const toast = vi.fn();
beforeEach(() => {
  fakeDb.reset();
  usePanelStore.setState(initialPanelState);
  setToastSlot(toast);
  toast.mockClear();
});
afterEach(() => {
  setToastSlot(null);
  vi.useRealTimers();
});

describe('snippets list', () => {
  it('lists again when the database changed behind the page (sync from another device)', async () => {
    installFakeChannel();
    fakeDb.addSnippet({ title: 'Here before', content: 'one' });
    await renderView();
    expect(rows()).toHaveLength(1);
    fakeDb.addSnippet({ title: 'From the laptop', content: 'two' });
    await emitFromCore('history-changed', {});
    expect(rows()).toHaveLength(2);
    expect(screen.getByText('From the laptop')).toBeTruthy();
  });

  it('offers a first snippet when there are none and no search', async () => {
    await renderView();
    expect(screen.getByText('Save frequently used text')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '+ New Snippet' }));
    expect(usePanelStore.getState()).toMatchObject({ showSnippetEditor: true, editingSnippet: null });
  });

  it.each(['nothing', '   '])('says No results found, without a button, for the search %j', async (query) => {
    usePanelStore.setState({ searchQuery: query });
    await renderView();
    expect(screen.getByText('No results found')).toBeTruthy();
    expect(screen.queryByRole('button', { name: '+ New Snippet' })).toBeNull();
  });

  it('lists rows with their category badge and a footer button', async () => {
    fakeDb.addSnippet({ title: 'Home', content: 'Main street 1', category: 'Address' });
    fakeDb.addSnippet({ title: 'Mail', content: 'me@example.com', category: null });
    await renderView();
    expect(rows().map((r) => r.textContent)).toEqual(['Mailme@example.com', 'HomeMain street 1Address']);
    expect(rows()[1]!.querySelector('.badge')!.textContent).toBe('Address');
    expect(rows()[0]!.getAttribute('data-hover-item')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: '+New Snippet' }));
    expect(usePanelStore.getState().showSnippetEditor).toBe(true);
    expect(screen.queryByRole('button', { name: '+New Snippet' })).toBeNull();
  });

  it('swaps the badge for the buttons on the current row', async () => {
    const stored = fakeDb.addSnippet({ category: 'Code' });
    await renderView();
    pointerOnto(rows()[0]!);
    expect(rows()[0]!.querySelector('.badge')).toBeNull();
    expect(usePanelStore.getState().hoveredItem).toEqual({ type: 'snippet', snippet: stored });
    fireEvent.click(screen.getByRole('button', { name: 'Edit snippet' }));
    expect(usePanelStore.getState()).toMatchObject({ editingSnippet: stored, showSnippetEditor: true });
    expect(commands.copyText).not.toHaveBeenCalled();
  });

  it('deletes a row at once without reloading, and clears the hover', async () => {
    fakeDb.addSnippet({ title: 'gone' });
    await renderView();
    pointerOnto(rows()[0]!);
    fireEvent.click(screen.getByRole('button', { name: 'Delete snippet' }));
    await act(settle);
    expect(rows()).toHaveLength(0);
    expect(snippets.getSnippets).toHaveBeenCalledTimes(1);
    expect(usePanelStore.getState().hoveredItem).toBeNull();
  });

  it('offers "Deleted · Undo", which puts the snippet back with its id at its place', async () => {
    fakeDb.addSnippet({ title: 'first' });
    const doomed = fakeDb.addSnippet({ title: 'second', category: 'Code' });
    fakeDb.addSnippet({ title: 'third' });
    render(<UndoToast />);
    await renderView();
    const titles = () => rows().map((r) => r.querySelector('.snippet-title')!.textContent);
    const before = titles();
    pointerOnto(rows()[1]!);
    fireEvent.click(screen.getByRole('button', { name: 'Delete snippet' }));
    await act(settle);
    expect(screen.getByRole('status').textContent).toBe('Deleted · Undo');
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    await act(settle);
    expect(titles()).toEqual(before);
    expect(fakeDb.snippets.find((s) => s.title === 'second')).toEqual(doomed);
    expect(screen.queryByRole('button', { name: 'Undo' })).toBeNull();
  });

  it('copies a snippet on activation and pastes it at once, no toast', async () => {
    vi.useFakeTimers();
    fakeDb.addSnippet({ content: 'reuse me' });
    await renderView();
    fireEvent.keyDown(rows()[0]!, { key: ' ' });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(commands.copyText).toHaveBeenCalledWith('reuse me');
    expect(commands.pasteIntoPreviousWindow).toHaveBeenCalledOnce();
    expect(toast).not.toHaveBeenCalled();
  });
});

describe('snippet editor', () => {
  it('keeps Save disabled until title and content have more than blanks', async () => {
    usePanelStore.setState({ showSnippetEditor: true });
    await renderView();
    expect(screen.getByText('New Snippet')).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByLabelText('Title'));
    expect(saveButton().disabled).toBe(true);
    type('Title', '   ');
    type('Content', 'body');
    expect(saveButton().disabled).toBe(true);
    type('Title', 'x');
    expect(saveButton().disabled).toBe(false);
    type('Content', ' \n ');
    expect(saveButton().disabled).toBe(true);
  });

  it('creates a snippet as typed, without a category when none is given, and lists it first', async () => {
    fakeDb.addSnippet({ title: 'older' });
    usePanelStore.setState({ showSnippetEditor: true });
    await renderView();
    type('Title', '  spaced  ');
    type('Content', 'text');
    fireEvent.click(saveButton());
    await act(settle);
    expect(snippets.createSnippet).toHaveBeenCalledWith('  spaced  ', 'text', undefined);
    expect(usePanelStore.getState()).toMatchObject({ showSnippetEditor: false, editingSnippet: null });
    expect(rows()[0]!.textContent).toBe('  spaced  text');
  });

  it('updates the snippet it was opened on, moving it to the top', async () => {
    const first = fakeDb.addSnippet({ title: 'first', content: 'one', category: 'Code' });
    fakeDb.addSnippet({ title: 'second' });
    usePanelStore.setState({ editingSnippet: first, showSnippetEditor: true });
    await renderView();
    expect(screen.getByText('Edit Snippet')).toBeTruthy();
    expect((screen.getByLabelText('Category (optional)') as HTMLInputElement).value).toBe('Code');
    type('Title', 'first, edited');
    type('Category (optional)', '');
    fireEvent.click(saveButton());
    await act(settle);
    expect(snippets.updateSnippet).toHaveBeenCalledWith(first.id, 'first, edited', 'one', undefined);
    expect(rows()[0]!.textContent).toBe('first, editedone');
  });

  it('cancels without saving', async () => {
    usePanelStore.setState({ showSnippetEditor: true });
    await renderView();
    type('Title', 't');
    type('Content', 'c');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(usePanelStore.getState().showSnippetEditor).toBe(false);
    expect(snippets.createSnippet).not.toHaveBeenCalled();
  });

  it('stays open with the texts as typed when the save fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    snippets.createSnippet.mockRejectedValueOnce('disk full');
    usePanelStore.setState({ showSnippetEditor: true });
    await renderView();
    type('Title', 't');
    type('Content', 'c');
    fireEvent.click(saveButton());
    await act(settle);
    expect(usePanelStore.getState().showSnippetEditor).toBe(true);
    expect((screen.getByLabelText('Title') as HTMLInputElement).value).toBe('t');
  });

  it('refills the fields when the edited snippet changes', async () => {
    const a = fakeDb.addSnippet({ title: 'A' });
    const b = fakeDb.addSnippet({ title: 'B' });
    usePanelStore.setState({ editingSnippet: a, showSnippetEditor: true });
    await renderView();
    act(() => usePanelStore.getState().setEditingSnippet(b));
    expect((screen.getByLabelText('Title') as HTMLInputElement).value).toBe('B');
    const overlay = screen.getByText('Edit Snippet').closest('.overlay') as HTMLElement;
    expect(within(overlay).getByRole('button', { name: 'Close editor' })).toBeTruthy();
  });
});
