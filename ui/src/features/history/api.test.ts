// @vitest-environment node
// The history's data functions against the real SQL bridge: the driver
// binary runs the bridge over a SQLite file in a temporary directory of its own.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { run, sql, storeSetting, useBridgeDatabase } from '../../test/bridgeDatabase';
import {
  clearUnpinnedHistory,
  deleteClipboardEntry,
  getClipboardHistory,
  getClipboardListing,
  readFullContent,
  readStoredEntry,
  restoreClipboardEntry,
  toggleClipboardPin,
  rowsTheNextTrimTakes,
  upsertClipboardEntry,
} from './api';

import { readEntryFormats, readEntryHtml, saveEntryFormats } from '../formats/entryFormats';

vi.mock('../../lib/ipc', async () => (await import('../../test/sqlDriver')).driverIpc);

async function countHistory(where = '1'): Promise<number> {
  const rows = await sql<{ n: number }>(`SELECT COUNT(*) AS n FROM clipboard_history WHERE ${where}`);
  return rows[0]!.n;
}

/** Unpinned text rows "old 1" … "old n", one second apart, all in the past. */
async function seedOldRows(n: number, pinned = 0, prefix = 'old'): Promise<void> {
  await run(
    `WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < $1)
     INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at)
     SELECT $3 || ' ' || i, 'text', NULL, $3 || '-hash-' || i, $2, datetime('2020-01-01', '+' || i || ' seconds') FROM seq`,
    [n, pinned, prefix],
  );
}

describe('history data against the real SQL bridge', () => {
  useBridgeDatabase();
  beforeEach(async () => {
    await run('DELETE FROM clipboard_history');
    await storeSetting('history_limit', '500');
  });

  describe('upsertClipboardEntry', () => {
    it('inserts new content and returns the record it built', async () => {
      const record = await upsertClipboardEntry('hello', 'text', null, 'h1');
      expect(record).toEqual({
        id: expect.any(Number),
        content: 'hello',
        content_type: 'text',
        preview: null,
        content_hash: 'h1',
        is_pinned: false,
        created_at: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/),
      });
      const rows = await sql<{ id: number; content: string; is_pinned: number }>('SELECT * FROM clipboard_history');
      expect(rows).toMatchObject([{ id: record.id, content: 'hello', is_pinned: 0 }]);
    });

    it('refreshes a stored hash: same id and pin, new content, created_at moved to now', async () => {
      const first = await upsertClipboardEntry('v1', 'text', null, 'same');
      await toggleClipboardPin(first.id);
      await run("UPDATE clipboard_history SET created_at = '2000-01-01 00:00:00'");

      const again = await upsertClipboardEntry('v2', 'text', 'p', 'same');

      expect(again).toMatchObject({ id: first.id, is_pinned: 1, content: 'v2', preview: 'p' });
      const rows = await sql<{ id: number; content: string; is_pinned: number; created_at: string }>(
        'SELECT * FROM clipboard_history',
      );
      expect(rows).toHaveLength(1);
      expect(rows[0]).toMatchObject({ id: first.id, content: 'v2', is_pinned: 1 });
      expect(rows[0]!.created_at > '2000-01-01 00:00:00').toBe(true);
    });

    it('stores one row when two captures of the same content are in flight at once', async () => {
      const [a, b] = await Promise.all([
        upsertClipboardEntry('twice', 'text', null, 'twin'),
        upsertClipboardEntry('twice', 'text', null, 'twin'),
      ]);
      expect(await countHistory("content_hash = 'twin'")).toBe(1);
      expect(a.id).toBe(b.id);
    });

    it('keeps serving captures after one has failed', async () => {
      await storeSetting('history_limit', 'abc');
      await expect(upsertClipboardEntry('x', 'text', null, 'fails')).rejects.toBeTypeOf('string');
      await storeSetting('history_limit', '500');
      await expect(upsertClipboardEntry('y', 'text', null, 'works')).resolves.toMatchObject({ content: 'y' });
    });
  });

  describe('trim after an insert', () => {
    it('keeps the newest ids among captures made in the same second', async () => {
      await storeSetting('history_limit', '5');
      for (let i = 0; i < 8; i++) {
        await upsertClipboardEntry(`t-${i}`, 'text', null, `t-hash-${i}`);
        // Every capture so far in one second, as in a burst of copies.
        await run("UPDATE clipboard_history SET created_at = '2024-05-01 12:00:00'");
      }
      const kept = await getClipboardHistory('', 200);
      expect(kept.map((r) => r.content)).toEqual(['t-7', 't-6', 't-5', 't-4', 't-3']);
    });

    it('keeps the newest 500 unpinned rows and never touches pinned ones', async () => {
      await seedOldRows(500);
      await seedOldRows(3, 1, 'pinned');

      await upsertClipboardEntry('new', 'text', null, 'new-hash');

      expect(await countHistory('is_pinned = 0')).toBe(500);
      expect(await countHistory('is_pinned = 1')).toBe(3);
      expect(await countHistory("content = 'old 1'")).toBe(0);
      expect(await countHistory("content = 'old 2'")).toBe(1);
    });

    it('names beforehand the rows the next trim takes, and the trim takes exactly those', async () => {
      await storeSetting('history_limit', '3');
      for (let i = 0; i < 5; i++) await upsertClipboardEntry(`r-${i}`, 'text', null, `r-hash-${i}`);
      const listed = await getClipboardHistory('', 200);
      const taken = await rowsTheNextTrimTakes();
      expect(taken).toEqual(listed.slice(2).map((row) => row.id));
      await upsertClipboardEntry('r-new', 'text', null, 'r-hash-new');
      const left = (await getClipboardHistory('', 200)).map((row) => row.id);
      expect(left.some((id) => taken.includes(id))).toBe(false);
      expect(left).toHaveLength(3);
    });

    it('does not trim when it only refreshes a stored row', async () => {
      await storeSetting('history_limit', '10');
      await seedOldRows(20);
      await upsertClipboardEntry('old 5', 'text', null, 'old-hash-5');
      expect(await countHistory()).toBe(20);
    });

    it.each([
      ['no history_limit row', null, 500],
      ['a value followed by letters', '300abc', 300],
      ['a hexadecimal value', '0x20', 32],
      ['a decimal fraction', '12.5', 12],
    ])('reads the limit from %s', async (_, stored, expected) => {
      if (stored === null) await run("DELETE FROM settings WHERE key = 'history_limit'");
      else await storeSetting('history_limit', stored);
      await seedOldRows(expected + 5);

      await upsertClipboardEntry('fresh', 'text', null, 'fresh-hash');

      expect(await countHistory()).toBe(expected);
      expect(await countHistory("content = 'fresh'")).toBe(1);
    });

    it('fails after the insert when the limit does not begin with a number, and the row stays', async () => {
      await storeSetting('history_limit', 'abc');
      await seedOldRows(3);

      await expect(upsertClipboardEntry('kept', 'text', null, 'kept-hash')).rejects.toBeTypeOf('string');

      expect(await countHistory("content_hash = 'kept-hash'")).toBe(1);
      expect(await countHistory()).toBe(4);
    });
  });

  describe('getClipboardHistory', () => {
    beforeEach(async () => {
      for (const [content, hash] of [
        ['abc', 'a'],
        ['50x', 'b'],
        ['été', 'c'],
        ['plain', 'd'],
        ['50%', 'e'],
        ['a_c', 'f'],
      ] as const) {
        await upsertClipboardEntry(content, 'text', null, hash);
      }
      await upsertClipboardEntry('iVBORw0abc', 'image', 'thumb', 'img');
    });

    it.each([
      ['a_c', ['a_c']],
      ['50%', ['50%']],
      ['%', ['50%']],
      ['_', ['a_c']],
      ['ABC', ['abc']],
      ['b', ['abc']],
      ['Bc', ['abc']],
      ['ÉTÉ', ['été']],
      ['été', ['été']],
      ['zzz', []],
    ])('a search for %s finds %j (% and _ as typed, any case, an image only by its text)', async (query, expected) => {
      const rows = await getClipboardHistory(query, 200);
      expect(rows.map((r) => r.content)).toEqual(expected);
    });

    it('lists everything, pinned first then newest, for a blank query', async () => {
      await run("UPDATE clipboard_history SET created_at = datetime('2020-01-01', '+' || id || ' seconds')");
      const plain = (await sql<{ id: number }>("SELECT id FROM clipboard_history WHERE content = 'plain'"))[0]!;
      await toggleClipboardPin(plain.id);

      const rows = await getClipboardHistory('   ', 200);

      expect(rows.map((r) => r.content)).toEqual(['plain', 'iVBORw0abc', 'a_c', '50%', 'été', '50x', 'abc']);
    });

    it('honours limit and offset', async () => {
      await run("UPDATE clipboard_history SET created_at = datetime('2020-01-01', '+' || id || ' seconds')");
      const rows = await getClipboardHistory('', 2, 1);
      expect(rows.map((r) => r.content)).toEqual(['a_c', '50%']);
    });
  });

  describe('the history listing', () => {
    beforeEach(async () => {
      await upsertClipboardEntry('abc', 'text', null, 'a');
      await upsertClipboardEntry('iVBORw0abc', 'image', 'thumb', 'img');
      await upsertClipboardEntry('x'.repeat(300), 'text', 'x'.repeat(200), 'long');
      await run("UPDATE clipboard_history SET created_at = datetime('2020-01-01', '+' || id || ' seconds')");
    });

    it('lists the rows of getClipboardHistory, images and long texts without their content', async () => {
      const full = await getClipboardHistory('', 200);
      const listed = await getClipboardListing('', 200);
      expect(listed.map((r) => r.id)).toEqual(full.map((r) => r.id));
      for (const [i, row] of listed.entries()) {
        const omitted = row.content_type === 'image' || row.preview !== null;
        expect(row).toEqual({ ...full[i], content: omitted ? '' : full[i]!.content, content_omitted: omitted ? 1 : 0 });
      }
    });

    it('searches as getClipboardHistory does, long texts listed by their preview', async () => {
      const listed = await getClipboardListing('X', 200);
      expect(listed.map((r) => r.id)).toEqual((await getClipboardHistory('X', 200)).map((r) => r.id));
      expect(listed).toMatchObject([{ content: '', preview: 'x'.repeat(200), content_omitted: 1 }]);
      expect(await readFullContent(listed[0]!)).toBe('x'.repeat(300));
    });

    it('reads a left-out picture back, and fails once the row is gone', async () => {
      const image = (await getClipboardListing('', 200)).find((r) => r.content_type === 'image')!;
      expect(await readFullContent(image)).toBe('iVBORw0abc');
      await deleteClipboardEntry(image.id);
      await expect(readFullContent(image)).rejects.toBe('The entry is no longer in the history');
    });

    it('reads nothing for an entry that holds its content', async () => {
      const text = (await getClipboardListing('', 200)).find((r) => r.content === 'abc')!;
      await deleteClipboardEntry(text.id);
      expect(await readFullContent(text)).toBe('abc');
    });
  });

  describe('rows by id', () => {
    it('deleting an id twice succeeds both times', async () => {
      const { id } = await upsertClipboardEntry('gone', 'text', null, 'gone');
      await deleteClipboardEntry(id);
      await expect(deleteClipboardEntry(id)).resolves.toBeUndefined();
      expect(await countHistory()).toBe(0);
    });

    it('toggles a pin back and forth', async () => {
      const { id } = await upsertClipboardEntry('p', 'text', null, 'p');
      await toggleClipboardPin(id);
      expect(await countHistory('is_pinned = 1')).toBe(1);
      await toggleClipboardPin(id);
      expect(await countHistory('is_pinned = 1')).toBe(0);
    });

    it('keeps the formats of the latest copy that had any, and they leave and come back with the row', async () => {
      const { id } = await upsertClipboardEntry('bold', 'text', null, 'bold-hash');
      await saveEntryFormats(id, { 'text/html': '<b>bold</b>' });
      await saveEntryFormats(id, undefined);
      await saveEntryFormats(id, {});
      expect(await readEntryFormats(id)).toEqual({ 'text/html': '<b>bold</b>' });
      await saveEntryFormats(id, { 'text/html': '<i>bold</i>' });
      expect(await readEntryHtml(id)).toBe('<i>bold</i>');

      const row = await readStoredEntry(id);
      await deleteClipboardEntry(id);
      expect(await sql('SELECT * FROM entry_formats')).toEqual([]);
      expect(await restoreClipboardEntry(row!)).toBe(true);
      expect(await readEntryFormats(id)).toEqual({ 'text/html': '<i>bold</i>' });
    });

    it('stores a files entry by its list, found by its names', async () => {
      const list = 'file:///home/me/Quarterly%20report.pdf\nfile:///home/me/notes.txt';
      const { id } = await upsertClipboardEntry(list, 'files', 'Quarterly report.pdf\nnotes.txt', 'files-hash');
      const listing = await getClipboardListing('quarterly report');
      expect(listing.map((row) => [row.id, row.content_type, row.content_omitted ? 1 : 0])).toEqual([[id, 'files', 1]]);
      expect(await getClipboardListing('', 100, 'text')).toEqual([]);
      expect((await getClipboardListing('', 100, 'all')).map((row) => row.id)).toEqual([id]);
    });

    it('clears unpinned rows only', async () => {
      await seedOldRows(4);
      await seedOldRows(2, 1, 'pinned');
      await clearUnpinnedHistory();
      expect(await countHistory()).toBe(2);
      expect(await countHistory('is_pinned = 1')).toBe(2);
    });
  });
});
