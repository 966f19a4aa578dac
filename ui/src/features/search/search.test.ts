// @vitest-environment node
// The page's search against the real SQL bridge (the driver binary): the
// listing's order and excerpts, the filter by kind, and the card's marks and
// image text.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { run, useBridgeDatabase } from '../../test/bridgeDatabase';
import { getClipboardListing } from '../history/api';
import { getMatchDetails } from './api';
import { parseExcerpt } from './Highlighted';

vi.mock('../../lib/ipc', async () => (await import('../../test/sqlDriver')).driverIpc);

async function add(name: string, content: string, type = 'text', second = 0, pinned = 0): Promise<void> {
  await run(
    `INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at)
     VALUES ($1, $2, $3, $4, $5, datetime('2024-01-01', '+' || $6 || ' seconds'))`,
    [content, type, content.length > 200 ? content.slice(0, 200) : null, name, pinned, second],
  );
}

const names = (rows: { content_hash: string }[]) => rows.map((r) => r.content_hash);

describe('the history search through the bridge', () => {
  useBridgeDatabase();
  beforeEach(async () => {
    await run('DELETE FROM clipboard_history');
    await add('long', `${'.'.repeat(4000)} a kaleidoscope of colour ${'.'.repeat(300)}`, 'text', 1);
    await add('order', 'pipeline for staging', 'text', 2);
    await add('phrase', 'the staging pipeline', 'text', 0);
    await add('city', 'Wir fahren nach München', 'text', 3);
    await add('link', '  https://example.org/docs?x=1  ', 'text', 4);
    await add('sentence-link', 'see https://example.org/docs', 'text', 5);
    await add('shot', 'iVBORw0KGgo-shot', 'image', 6);
    await add('config', 'nginx configuration', 'text', 7, 1);
    await run(
      "INSERT INTO image_text (entry_id, text) SELECT id, 'Quarterly invoice overdue' FROM clipboard_history WHERE content_hash = 'shot'",
    );
  });

  it.each([
    ['kaleidoscope', ['long']],
    ['staging pipeline', ['phrase', 'order']],
    ['MÜNCHEN', ['city']],
    ['kaleidoscpoe', ['long']],
    ['configuartion', ['config']],
    ['INVOICE', ['shot']],
    ['example.org', ['sentence-link', 'link']],
  ])('%s finds %j in that order', async (query, expected) => {
    expect(names(await getClipboardListing(query, 200))).toEqual(expected);
  });

  it.each([
    ['all', '', ['config', 'shot', 'sentence-link', 'link', 'city', 'order', 'long', 'phrase']],
    ['text', '', ['config', 'sentence-link', 'link', 'city', 'order', 'long', 'phrase']],
    ['image', '', ['shot']],
    ['link', '', ['link']],
    ['link', 'example', ['link']],
    ['image', 'staging', []],
  ] as const)('the kind %s with the search %j lists %j', async (kind, query, expected) => {
    expect(names(await getClipboardListing(query, 200, kind))).toEqual(expected);
  });

  it("shows a long entry's row from around its first match, the match marked", async () => {
    const [row] = await getClipboardListing('kaleidoscope', 200);
    const excerpt = parseExcerpt(row!.match_excerpt)!;
    expect(excerpt.text.startsWith('…')).toBe(true);
    expect(excerpt.marks).toHaveLength(1);
    const [begin, end] = excerpt.marks[0]!;
    expect(excerpt.text.slice(begin, end)).toBe('kaleidoscope');
  });

  it('marks the card: the words in a text, the words in an image and its text to copy', async () => {
    const [city] = await getClipboardListing('münchen fahren', 200);
    const details = await getMatchDetails(city!.id, 'münchen fahren');
    const content = 'Wir fahren nach München';
    expect(details.marks.map(([b, e]) => content.slice(b, e))).toEqual(['fahren', 'München']);
    expect(details.imageText).toBeNull();

    const [shot] = await getClipboardListing('', 200, 'image');
    const unsearched = await getMatchDetails(shot!.id, '');
    expect(unsearched).toEqual({ marks: [], imageText: 'Quarterly invoice overdue', imageMarks: [] });
    const searched = await getMatchDetails(shot!.id, 'overdue');
    expect(searched.imageMarks).toEqual([[18, 25]]);
  });
});
