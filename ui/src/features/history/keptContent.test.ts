import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ClipboardEntry } from '../../lib/types';

const database = vi.hoisted(() => ({ rows: new Map<number, string>(), reads: 0 }));
vi.mock('./api', () => ({
  readFullContent: async (entry: ClipboardEntry) => {
    database.reads += 1;
    const content = database.rows.get(entry.id);
    if (content === undefined) throw new Error('The entry is no longer in the history');
    return content;
  },
}));

const { forgetReadContents, keepOnlyListed, keepRowsTheTrimTakes, readListedContent } = await import('./keptContent');

const picture = { id: 7, content_hash: 'shot', content: '', content_omitted: true, content_type: 'image' } as ClipboardEntry;

describe('kept contents of listed pictures', () => {
  beforeEach(() => {
    keepOnlyListed([]);
    database.rows = new Map([[picture.id, 'iVBOR']]);
    database.reads = 0;
  });

  it.each([
    ['read for the card, then the panel hides', false, null],
    ['read for the card, taken by the trim, then the panel hides', true, 'iVBOR'],
  ])('%s: the row gone from the database gives %j', async (_, trimmed, expected) => {
    expect(await readListedContent(picture)).toBe('iVBOR');
    if (trimmed) await keepRowsTheTrimTakes([picture], [picture.id]);
    // What was read is kept for the trim without reading it again.
    expect(database.reads).toBe(1);
    forgetReadContents();
    database.rows.clear();
    const outcome = await readListedContent(picture).catch(() => null);
    expect(outcome).toBe(expected);
  });

  it('keeps what was read while the panel is shown, for a row that leaves the database meanwhile', async () => {
    await readListedContent(picture);
    database.rows.clear();
    expect(await readListedContent(picture)).toBe('iVBOR');
  });
});
