// @vitest-environment node
// What a capture carries besides its content, stored through the real SQL
// bridge: the source application (listed with the row, gone with it), and
// the selection entry a growing selection replaces.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { run, sql, useBridgeDatabase } from '../../test/bridgeDatabase';
import {
  deleteClipboardEntry,
  getClipboardHistory,
  getClipboardListing,
  readStoredEntry,
  restoreClipboardEntry,
} from '../history/api';
import { storeCapture } from '../history/captureStorage';

vi.mock('../../lib/ipc', async () => (await import('../../test/sqlDriver')).driverIpc);

const capture = (content: string, source_app?: string) => ({
  content,
  content_type: 'text',
  preview: null,
  content_hash: `hash-${content}`,
  ...(source_app === undefined ? {} : { source_app }),
});

describe('what a capture carries besides its content', () => {
  // One driver for the file: the page keeps one database handle.
  useBridgeDatabase();

describe('the source application beside an entry', () => {
  beforeEach(async () => {
    await run('DELETE FROM clipboard_history');
  });

  it('is listed with its row, and null where the desktop did not say', async () => {
    expect(await storeCapture(capture('from the editor', 'Gedit'))).toBe(true);
    expect(await storeCapture(capture('from nowhere known'))).toBe(true);
    const listed = await getClipboardListing('', 10);
    const byContent = Object.fromEntries(listed.map((row) => [row.content, row.source_app]));
    expect(byContent).toEqual({ 'from the editor': 'Gedit', 'from nowhere known': null });
    // The search lists it too.
    const found = await getClipboardHistory('editor', 10);
    expect(found.map((row) => row.source_app)).toEqual(['Gedit']);
  });

  it('follows the latest copy of the same content, and a copy from an unknown source keeps the known one', async () => {
    await storeCapture(capture('shared', 'Gedit'));
    await storeCapture(capture('shared', 'XTerm'));
    await storeCapture(capture('shared'));
    expect(await sql('SELECT app FROM entry_source')).toEqual([{ app: 'XTerm' }]);
  });

  it('comes back with its entry when a delete is undone', async () => {
    await storeCapture(capture('undone', 'Gedit'));
    const [row] = await getClipboardListing('', 10);
    const kept = await readStoredEntry(row!.id);
    await deleteClipboardEntry(row!.id);
    expect(await restoreClipboardEntry(kept!)).toBe(true);
    expect((await getClipboardListing('', 10)).map((r) => r.source_app)).toEqual(['Gedit']);
  });

  it('leaves with its entry', async () => {
    await storeCapture(capture('to delete', 'Gedit'));
    const [row] = await getClipboardListing('', 10);
    await deleteClipboardEntry(row!.id);
    expect(await sql('SELECT * FROM entry_source')).toEqual([]);
  });
});

describe('a selection that grows the one before', () => {
  beforeEach(async () => {
    await run('DELETE FROM clipboard_history');
  });

  const selection = (content: string, replaces?: string) => ({
    ...capture(content),
    selection: 'primary',
    ...(replaces === undefined ? {} : { replaces: `hash-${replaces}` }),
  });

  it('replaces its entry, so a drag over fifty steps leaves one', async () => {
    const words = Array.from({ length: 50 }, (_, i) => `w${i}`);
    await storeCapture(selection(words[0]!));
    for (let i = 1; i < words.length; ++i) {
      await storeCapture(selection(words.slice(0, i + 1).join(' '), words.slice(0, i).join(' ')));
    }
    expect(await sql('SELECT content FROM clipboard_history')).toEqual([{ content: words.join(' ') }]);
  });

  it('leaves an entry the user also copied: growing the selection after a Ctrl+C keeps the copy', async () => {
    await storeCapture(selection('apple'));
    await storeCapture(capture('apple'));
    await storeCapture(selection('apple pie', 'apple'));
    expect((await sql<{ content: string }>('SELECT content FROM clipboard_history ORDER BY id')).map((r) => r.content)).toEqual([
      'apple',
      'apple pie',
    ]);
  });

  it('leaves a pinned entry, and an entry holding the same text, where they are', async () => {
    await storeCapture(selection('pinned'));
    await run("UPDATE clipboard_history SET is_pinned = 1 WHERE content = 'pinned'");
    await storeCapture(selection('pinned and more', 'pinned'));
    await storeCapture(selection('same'));
    await storeCapture({ ...selection('same'), replaces: 'hash-same' });
    expect((await sql<{ content: string }>('SELECT content FROM clipboard_history ORDER BY id')).map((r) => r.content)).toEqual([
      'pinned',
      'pinned and more',
      'same',
    ]);
  });
});
});
