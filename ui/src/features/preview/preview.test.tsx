import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fakeDb, history } from '../../test/fakeData';
import { entry, snippet } from '../../test/records';
import { formatTimestamp, parseTimestamp } from './formatTimestamp';
import { previewTopFor } from './placement';
import { HistoryPreview, SnippetPreview } from './PreviewContent';

const { readFullContent } = history;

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
    render(<HistoryPreview entry={entry(1, { content: 'x'.repeat(1234), is_pinned: 1 })} readFullContent={readFullContent} />);
    expect(fact('Type')).toBe('Text');
    expect(fact('Length')).toBe('1,234 characters');
    expect(screen.getByText('Alt+P').className).toBe('kbd');
    expect(screen.getByText('Alt+Del').className).toBe('kbd');
    expect(screen.getByText(/to unpin\./)).toBeTruthy();
  });

  it('names the application an entry came from, with the key that ignores it, and nothing when unknown', () => {
    const { unmount } = render(<HistoryPreview entry={entry(1, { source_app: 'Gedit' })} readFullContent={readFullContent} />);
    expect(fact('From')).toBe('Gedit');
    expect(screen.getByText(/Ignore this application \(Gedit\)/)).toBeTruthy();
    expect(screen.getByText('Alt+I').className).toBe('kbd');
    unmount();
    render(<HistoryPreview entry={entry(1)} readFullContent={readFullContent} />);
    expect(fact('From')).toBeUndefined();
    expect(screen.queryByText('Alt+I')).toBeNull();
  });

  it('keeps the line breaks of the text', () => {
    render(<HistoryPreview entry={entry(1, { content: 'a\n  b' })} readFullContent={readFullContent} />);
    expect(document.querySelector('.preview-text')!.textContent).toBe('a\n  b');
  });

  it('shows only Type and Copied for an image read from the database', () => {
    render(<HistoryPreview entry={entry(1, { content_type: 'image', content: 'iVBOR' })} readFullContent={readFullContent} />);
    expect(screen.getAllByText(/:$/).map((e) => e.textContent)).toEqual(['Type:', 'Copied:']);
    expect(screen.getByAltText('clipboard image').getAttribute('src')).toBe('data:image/png;base64,iVBOR');
  });

  it('shows an image that the listing left out once it has been read back', async () => {
    const stored = fakeDb.addEntry({ content_type: 'image', content: 'iVBOR' });
    render(<HistoryPreview entry={{ ...stored, content: '', content_omitted: 1 }} readFullContent={readFullContent} />);
    expect(screen.queryByAltText('clipboard image')).toBeNull();
    expect(await screen.findByAltText('clipboard image')).toHaveProperty('src', 'data:image/png;base64,iVBOR');
  });

  it('shows the size of an image captured since the page loaded', () => {
    render(<HistoryPreview entry={entry(1, { content_type: 'image', width: 1920, height: 1080 })} readFullContent={readFullContent} />);
    expect(fact('Size')).toBe('1920 × 1080');
  });

  it('shows a snippet with its badge, facts and hints', () => {
    render(<SnippetPreview snippet={snippet(1, { title: 'T', content: 'abc', category: 'Code' })} />);
    expect(screen.getByText('Code').className).toBe('badge');
    expect(screen.getAllByText(/:$/).map((e) => e.textContent)).toEqual(['Length:', 'Updated:', 'Created:']);
    expect(screen.getByText('Alt+E')).toBeTruthy();
  });
});
