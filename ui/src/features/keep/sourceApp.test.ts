// @vitest-environment node
// The source application of a capture, stored beside its entry through the
// real SQL bridge: listed with the row, gone with it, never a guess.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { run, sql, useBridgeDatabase } from '../../test/bridgeDatabase';
import { deleteClipboardEntry, getClipboardHistory, getClipboardListing } from '../history/api';
import { storeCapture } from '../history/captureStorage';

vi.mock('../../lib/ipc', async () => (await import('../../test/sqlDriver')).driverIpc);

const capture = (content: string, source_app?: string) => ({
  content,
  content_type: 'text',
  preview: null,
  content_hash: `hash-${content}`,
  ...(source_app === undefined ? {} : { source_app }),
});

describe('the source application beside an entry', () => {
  useBridgeDatabase();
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

  it('leaves with its entry', async () => {
    await storeCapture(capture('to delete', 'Gedit'));
    const [row] = await getClipboardListing('', 10);
    await deleteClipboardEntry(row!.id);
    expect(await sql('SELECT * FROM entry_source')).toEqual([]);
  });
});
