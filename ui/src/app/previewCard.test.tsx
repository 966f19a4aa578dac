import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitFromCore, installFakeChannel } from '../test/fakeChannel';
import { fakeDb } from '../test/fakeData';
import { initialPanelState, usePanelStore } from '../store/panelStore';
import { App } from './App';
import { pointerOnto } from '../test/pointer';

vi.mock('../features/history/api', async () => (await import('../test/fakeData')).history);
vi.mock('../features/snippets/api', async () => (await import('../test/fakeData')).snippets);
vi.mock('../lib/commands', async () => (await import('../test/fakeData')).commands);

describe('the card beside the panel', () => {
  beforeEach(() => {
    installFakeChannel();
    fakeDb.reset();
    usePanelStore.setState(initialPanelState);
    vi.useFakeTimers();
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1368 });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 580 });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const card = () => document.querySelector<HTMLElement>('.preview-card');
  const rows = () => screen.getAllByRole('button').filter((el) => el.classList.contains('item-row'));

  async function renderWithRows(n: number) {
    for (let i = 0; i < n; i += 1) fakeDb.addEntry({ content: `row ${i}` });
    render(<App />);
    await act(() => vi.advanceTimersByTimeAsync(0));
  }

  it('shows after the pointer rests 600 ms on a row and goes at once when it leaves', async () => {
    await renderWithRows(2);
    pointerOnto(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(599));
    expect(card()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(card()!.className).toBe('preview-card preview-card-other');
    expect(card()!.style.right).toBe('688px');
    expect(card()!.style.width).toBe('420px');
    fireEvent.mouseOut(rows()[0]!);
    expect(card()).toBeNull();
  });

  it('starts the delay again when the pointer moves to another row', async () => {
    await renderWithRows(2);
    pointerOnto(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(400));
    pointerOnto(rows()[1]!);
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(card()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(card()).not.toBeNull();
  });

  it('reads the window width as it shows, also when no resize event came', async () => {
    // The page loads in the narrow hidden window; the tray shows it wide, and
    // WebKit sends no resize to a page hidden since load.
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 680 });
    await renderWithRows(1);
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1368 });
    pointerOnto(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(card()).not.toBeNull();
  });

  it('is left out when the window is too narrow to hold it beside the panel', async () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 680 });
    await renderWithRows(1);
    pointerOnto(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(card()).toBeNull();
  });

  it.each([
    [200, 380, 200],
    [900, 0, 580],
  ])('a row 500 px down with a card %i px high puts the card at %i, at most %i high', async (height, top, maxHeight) => {
    await renderWithRows(1);
    // The card is as tall as its content, up to the height it is allowed.
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const isCard = this.classList.contains('preview-card');
      const cardHeight = Math.min(height, parseFloat(this.style.maxHeight) || Infinity);
      return new DOMRect(0, isCard ? 0 : 500, 0, isCard ? cardHeight : 52);
    });
    pointerOnto(rows()[0]!);
    expect(usePanelStore.getState().hoveredItemY).toBe(500);
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(card()!.style.top).toBe(`${top}px`);
    expect(card()!.style.maxHeight).toBe(`${maxHeight}px`);
  });

  it('offers to unpin once the hovered entry is pinned, without starting its delay again', async () => {
    await renderWithRows(1);
    pointerOnto(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(card()!.textContent).toContain('to pin.');
    const { id } = usePanelStore.getState().clipboardHistory[0]!;
    act(() => usePanelStore.getState().toggleEntryPin(id));
    expect(card()!.textContent).toContain('to unpin.');
  });

  it('is removed when the window loses focus', async () => {
    await renderWithRows(1);
    pointerOnto(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(600));
    fireEvent.blur(window);
    expect(card()).toBeNull();
  });

  it('a pointer resting where the panel opens makes no row current until it moves', async () => {
    await renderWithRows(3);
    // WebKit reports where the pointer rests as the panel appears under it.
    fireEvent.mouseOver(rows()[2]!, { clientX: 40, clientY: 120 });
    fireEvent.mouseMove(rows()[2]!, { clientX: 40, clientY: 120 });
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(rows()[2]!.className).toBe('item-row');
    expect(rows()[0]!.className).toBe('item-row is-current');
    expect(card()).toBeNull();
    fireEvent.mouseMove(rows()[2]!, { clientX: 41, clientY: 121 });
    expect(rows()[2]!.className).toBe('item-row is-current');
    expect(rows()[0]!.className).toBe('item-row');
  });

  it('a pointer that moved over the search bar makes the row it enters current at once', async () => {
    await renderWithRows(3);
    fireEvent.mouseMove(document.querySelector('.search-bar')!, { clientX: 40, clientY: 10 });
    fireEvent.mouseOver(rows()[2]!, { clientX: 40, clientY: 120 });
    expect(rows()[2]!.className).toBe('item-row is-current');
  });

  it('hides while the settings overlay is open', async () => {
    await renderWithRows(1);
    pointerOnto(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(card()).not.toBeNull();
    act(() => usePanelStore.getState().setShowSettings(true));
    expect(card()).toBeNull();
  });

  describe('pointer bridge', () => {
    it('sends one pointer-over per row however often the core reports it', async () => {
      await renderWithRows(2);
      const row = rows()[1]!;
      const over = vi.fn();
      row.addEventListener('mouseover', over);
      document.elementFromPoint = vi.fn(() => row.firstElementChild ?? row);

      await emitFromCore('native-mouse-moved', { x: 20, y: 100 });
      await emitFromCore('native-mouse-moved', { x: 30, y: 101 });

      expect(over).toHaveBeenCalledOnce();
      expect(over.mock.calls[0]![0]).toMatchObject({ clientX: 20, clientY: 100, relatedTarget: null, bubbles: true });
      expect(row.className).toBe('item-row is-current');
      expect(usePanelStore.getState().hoveredItem).toMatchObject({ type: 'clipboard', entry: { content: 'row 0' } });
    });

    it('sends one pointer-out and clears the hover when the pointer leaves the window', async () => {
      await renderWithRows(1);
      const row = rows()[0]!;
      const out = vi.fn();
      row.addEventListener('mouseout', out);
      document.elementFromPoint = vi.fn(() => row);
      await emitFromCore('native-mouse-moved', { x: 20, y: 10 });

      await emitFromCore('native-mouse-left', {});
      await emitFromCore('native-mouse-left', {});

      expect(out).toHaveBeenCalledOnce();
      expect(out.mock.calls[0]![0]).toMatchObject({ clientX: -1, clientY: -1, relatedTarget: null });
      expect(usePanelStore.getState().hoveredItem).toBeNull();
      // The card goes; the current row stays current.
      expect(row.className).toBe('item-row is-current');
    });

    it('clears the hover when the pointer moves from a row onto no row (the card, say)', async () => {
      await renderWithRows(1);
      const row = rows()[0]!;
      document.elementFromPoint = vi.fn(() => row);
      await emitFromCore('native-mouse-moved', { x: 20, y: 10 });
      await act(() => vi.advanceTimersByTimeAsync(600));
      expect(card()).not.toBeNull();

      document.elementFromPoint = vi.fn(() => card());
      await emitFromCore('native-mouse-moved', { x: 5, y: 5 });

      expect(usePanelStore.getState().hoveredItem).toBeNull();
      expect(card()).toBeNull();
    });
  });
});
