import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { emitFromCore, installFakeChannel, settle } from '../test/fakeChannel';
import { commands, fakeDb } from '../test/fakeData';
import { entry } from '../test/records';
import { initialPanelState, usePanelStore } from '../store/panelStore';
import { useSelectionStore } from '../store/listSelection';
import { pointerOnto } from '../test/pointer';
import { offerUndo } from '../lib/undo';

vi.mock('../features/history/api', async () => (await import('../test/fakeData')).history);
vi.mock('../features/snippets/api', async () => (await import('../test/fakeData')).snippets);
vi.mock('../features/settings/api', async () => (await import('../test/fakeData')).settings);
vi.mock('../lib/commands', async () => (await import('../test/fakeData')).commands);

async function renderApp() {
  const view = render(<App />);
  await act(settle);
  return view;
}

const search = () => screen.getByRole('textbox', { name: 'Search clipboard history' }) as HTMLInputElement;

beforeEach(() => {
  installFakeChannel();
  fakeDb.reset();
  usePanelStore.setState(initialPanelState);
});

describe('panel shell', () => {
  it('keeps the undo of a delete off the settings, and offers it again when they close', async () => {
    await renderApp();
    act(() => offerUndo(async () => undefined));
    expect(screen.getByRole('button', { name: 'Undo' })).toBeTruthy();
    act(() => usePanelStore.getState().setShowSettings(true));
    expect(screen.queryByRole('button', { name: 'Undo' })).toBeNull();
    act(() => usePanelStore.getState().setShowSettings(false));
    expect(screen.getByRole('button', { name: 'Undo' })).toBeTruthy();
  });

  it('says how to open the panel under an empty history, naming the shortcut in use', async () => {
    installFakeChannel().mockImplementation(async ({ cmd }) =>
      cmd === 'plugin:global-shortcut|is_registered' ? ({ shortcut: 'Super+V', registered: true, error: null } as never) : null,
    );
    await renderApp();
    expect(screen.getByText('Copy something to get started')).toBeTruthy();
    expect(screen.getByText('Press Super+V to open Orvane from any application')).toBeTruthy();
  });

  it('after a choice starts afresh (History, empty search, first row); hidden without one, it is as it was', async () => {
    fakeDb.addSnippet({ title: 'snip', content: 'snippet text' });
    await renderApp();
    act(() => usePanelStore.getState().setActiveTab('snippets'));
    await act(settle);
    act(() => usePanelStore.getState().setSearchQuery('sni'));
    // Escape: everything stays.
    fireEvent.keyDown(search(), { key: 'Escape' });
    await act(settle);
    expect(usePanelStore.getState()).toMatchObject({ activeTab: 'snippets', searchQuery: 'sni' });
    // A choice: the next show is fresh.
    const row = await screen.findByText('snip');
    fireEvent.click(row);
    await act(settle);
    expect(commands.pasteIntoPreviousWindow).toHaveBeenCalledOnce();
    expect(usePanelStore.getState()).toMatchObject({ activeTab: 'history', searchQuery: '' });
    expect(useSelectionStore.getState().index).toBe(0);
  });

  it('drops keys typed between a choice that pastes and the hide', async () => {
    let answer: () => void = () => undefined;
    commands.pasteIntoPreviousWindow.mockImplementationOnce(() => new Promise<undefined>((r) => (answer = () => r(undefined))));
    fakeDb.addEntry({ content: 'chosen' });
    await renderApp();
    fireEvent.keyDown(search(), { key: 'Enter' });
    await act(settle);
    const typed = fireEvent.keyDown(search(), { key: 'a' });
    expect(typed).toBe(false); // default prevented: nothing goes into the search field
    act(() => answer());
    await act(settle);
    expect(fireEvent.keyDown(search(), { key: 'b' })).toBe(true);
  });

  it('focuses the search field at start', async () => {
    await renderApp();
    expect(document.activeElement).toBe(search());
    expect(search().placeholder).toBe('Search…');
  });

  it('shows the key cap while the search is empty and a clear button otherwise', async () => {
    await renderApp();
    expect(screen.getByText('Ctrl+F').className).toBe('kbd');
    fireEvent.change(search(), { target: { value: 'abc' } });
    expect(usePanelStore.getState().searchQuery).toBe('abc');
    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(search().value).toBe('');
    expect(screen.getByText('Ctrl+F')).toBeTruthy();
  });

  it('toggles settings from its button, whose tooltip names the shortcut', async () => {
    await renderApp();
    const button = screen.getByRole('button', { name: 'Settings' });
    expect(button.title).toBe('Settings (Ctrl+,)');
    fireEvent.click(button);
    expect(usePanelStore.getState().showSettings).toBe(true);
  });

  it('switches tabs and empties the search', async () => {
    await renderApp();
    fireEvent.change(search(), { target: { value: 'abc' } });
    fireEvent.click(screen.getByRole('tab', { name: 'Snippets' }));
    expect(usePanelStore.getState()).toMatchObject({ activeTab: 'snippets', searchQuery: '' });
    expect(screen.getByRole('tab', { name: 'Snippets' }).className).toBe('tab is-active');
  });

  it('hides the panel on a press outside the panel and the card, not inside', async () => {
    await renderApp();
    fireEvent.mouseDown(search());
    expect(commands.hidePanel).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    expect(commands.hidePanel).toHaveBeenCalledOnce();
  });

  it('clears the hovered item when the window loses focus', async () => {
    await renderApp();
    usePanelStore.setState({ hoveredItem: { type: 'clipboard', entry: entry(1) } });
    fireEvent.blur(window);
    expect(usePanelStore.getState().hoveredItem).toBeNull();
  });

  it('answers the keyboard through one window listener', async () => {
    await renderApp();
    fireEvent.keyDown(window, { key: ',', ctrlKey: true });
    expect(usePanelStore.getState().showSettings).toBe(true);
    fireEvent.keyDown(search(), { key: 'Escape' });
    expect(usePanelStore.getState().showSettings).toBe(false);
    fireEvent.keyDown(search(), { key: 'Escape' });
    expect(commands.hidePanel).toHaveBeenCalledOnce();
  });

  it.each([
    ['history', 'Pin'],
    ['snippets', 'Edit snippet'],
  ])('hears its shortcuts while a %s row button keeps the focus after a click', async (tab, buttonName) => {
    fakeDb.addEntry({ content: 'an entry' });
    fakeDb.addSnippet({ title: 'a snippet' });
    usePanelStore.setState({ activeTab: tab as 'history' | 'snippets' });
    await renderApp();
    const row = screen.getAllByRole('button').find((el) => el.classList.contains('item-row'));
    if (!row) throw new Error('no row');
    pointerOnto(row);
    const button = screen.getByRole('button', { name: buttonName });
    button.focus();
    fireEvent.keyDown(button, { key: 'Escape' });
    expect(commands.hidePanel).toHaveBeenCalledOnce();
    fireEvent.keyDown(button, { key: tab === 'history' ? '2' : '1', ctrlKey: true });
    expect(usePanelStore.getState().activeTab).toBe(tab === 'history' ? 'snippets' : 'history');
    expect(commands.copyText).not.toHaveBeenCalled();
  });

  it('stores a copy made while Snippets is shown and lists it back in History', async () => {
    await renderApp();
    fireEvent.click(screen.getByRole('tab', { name: 'Snippets' }));
    await emitFromCore('clipboard-changed', { content: 'made on the snippets tab', content_type: 'text', preview: null, content_hash: 'h' });
    fireEvent.click(screen.getByRole('tab', { name: 'History' }));
    await act(settle);
    expect(screen.getByRole('button', { name: 'made on the snippets tab' })).toBeTruthy();
  });
});
