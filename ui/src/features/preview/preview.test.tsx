import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../../app/App';
import { emitFromCore, installFakeChannel } from '../../test/fakeChannel';
import { fakeDb } from '../../test/fakeData';
import { entry, snippet } from '../../test/records';
import { initialPanelState, usePanelStore } from '../../store/panelStore';
import { formatTimestamp, parseTimestamp } from './formatTimestamp';
import { previewTopFor } from './placement';
import { HistoryPreview, SnippetPreview } from './PreviewContent';

vi.mock('../../lib/history', async () => (await import('../../test/fakeData')).history);
vi.mock('../../lib/snippets', async () => (await import('../../test/fakeData')).snippets);
vi.mock('../../lib/commands', async () => (await import('../../test/fakeData')).commands);

describe('placement', () => {
  it.each([
    [500, 200, 580, 380],
    [100, 200, 580, 100],
    [500, 700, 580, 0],
    [0, 580, 580, 0],
  ])('row at %i, card %i high, window %i high → top %i', (row, card, windowHeight, top) => {
    expect(previewTopFor(row, card, windowHeight)).toBe(top);
  });
});

describe('timestamps', () => {
  it('reads the database text as local time and ISO text as UTC', () => {
    expect(parseTimestamp('2024-03-05 14:07:09').getTime()).toBe(new Date(2024, 2, 5, 14, 7, 9).getTime());
    expect(parseTimestamp('2024-03-05T14:07:09.123Z').getTime()).toBe(Date.UTC(2024, 2, 5, 14, 7, 9, 123));
  });

  it('formats month, day and time, without year', () => {
    const en = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit', second: '2-digit' });
    expect(formatTimestamp('2024-03-05 14:07:09', en)).toBe('Mar 5, 02:07:09 PM');
  });

  it('shows text that is no time as it is', () => {
    expect(formatTimestamp('soon')).toBe('soon');
  });
});

describe('card contents', () => {
  const fact = (label: string) => screen.queryByText(`${label}:`)?.nextElementSibling?.textContent;

  it('gives a text entry its length with digit grouping and the pin hint', () => {
    render(<HistoryPreview entry={entry(1, { content: 'x'.repeat(1234), is_pinned: 1 })} />);
    expect(fact('Type')).toBe('Text');
    expect(fact('Length')).toBe('1,234 characters');
    expect(screen.getByText('AltP').className).toBe('kbd');
    expect(screen.getByText('Alt+Del').className).toBe('kbd');
    expect(screen.getByText(/to unpin\./)).toBeTruthy();
  });

  it('keeps the line breaks of the text', () => {
    render(<HistoryPreview entry={entry(1, { content: 'a\n  b' })} />);
    expect(document.querySelector('.preview-text')!.textContent).toBe('a\n  b');
  });

  it('shows only Type and Copied for an image read from the database', () => {
    render(<HistoryPreview entry={entry(1, { content_type: 'image', content: 'iVBOR' })} />);
    expect(screen.getAllByText(/:$/).map((e) => e.textContent)).toEqual(['Type:', 'Copied:']);
    expect(screen.getByAltText('clipboard image').getAttribute('src')).toBe('data:image/png;base64,iVBOR');
  });

  it('shows an image that the listing left out once it has been read back', async () => {
    const stored = fakeDb.addEntry({ content_type: 'image', content: 'iVBOR' });
    render(<HistoryPreview entry={{ ...stored, content: '', content_omitted: 1 }} />);
    expect(screen.queryByAltText('clipboard image')).toBeNull();
    expect(await screen.findByAltText('clipboard image')).toHaveProperty('src', 'data:image/png;base64,iVBOR');
  });

  it('shows the size of an image captured since the page loaded', () => {
    render(<HistoryPreview entry={entry(1, { content_type: 'image', width: 1920, height: 1080 })} />);
    expect(fact('Size')).toBe('1920 × 1080');
  });

  it('shows a snippet with its badge, facts and hints', () => {
    render(<SnippetPreview snippet={snippet(1, { title: 'T', content: 'abc', category: 'Code' })} />);
    expect(screen.getByText('Code').className).toBe('badge');
    expect(screen.getAllByText(/:$/).map((e) => e.textContent)).toEqual(['Length:', 'Updated:', 'Created:']);
    expect(screen.getByText('AltE')).toBeTruthy();
  });
});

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
    fireEvent.mouseOver(rows()[0]!);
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
    fireEvent.mouseOver(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(400));
    fireEvent.mouseOut(rows()[0]!, { relatedTarget: rows()[1]! });
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(card()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(card()).not.toBeNull();
  });

  it('is left out when the window is too narrow to hold it beside the panel', async () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 680 });
    await renderWithRows(1);
    fireEvent.mouseOver(rows()[0]!);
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
    fireEvent.mouseOver(rows()[0]!);
    expect(usePanelStore.getState().hoveredItemY).toBe(500);
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(card()!.style.top).toBe(`${top}px`);
    expect(card()!.style.maxHeight).toBe(`${maxHeight}px`);
  });

  it('offers to unpin once the hovered entry is pinned, without starting its delay again', async () => {
    await renderWithRows(1);
    fireEvent.mouseOver(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(card()!.textContent).toContain('to pin.');
    const { id } = usePanelStore.getState().clipboardHistory[0]!;
    act(() => usePanelStore.getState().toggleEntryPin(id));
    expect(card()!.textContent).toContain('to unpin.');
  });

  it('is removed when the window loses focus', async () => {
    await renderWithRows(1);
    fireEvent.mouseOver(rows()[0]!);
    await act(() => vi.advanceTimersByTimeAsync(600));
    fireEvent.blur(window);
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
      expect(row.className).toBe('item-row is-hovered');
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
      expect(row.className).toBe('item-row is-selected');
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
