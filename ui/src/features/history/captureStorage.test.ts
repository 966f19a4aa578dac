// A capture that meets a passing storage fault waits and is stored in order;
// one that cannot be stored is told, never reported as stored.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeDb, history } from '../../test/fakeData';
import { panelActions, usePanelStore } from '../../store/panelStore';
import { expectOwnWrite } from '../../lib/ownWrites';
import { enqueueCapture, LOCK_WAIT_LIMIT_MS, onCaptureStored, RETRY_EVERY_MS } from './captureStorage';

vi.mock('./api', async () => (await import('../../test/fakeData')).history);

const capture = (content: string) => ({ content, content_type: 'text', preview: null, content_hash: `hash-${content}` });
const note = () => usePanelStore.getState().storageNote;

describe('storing captures', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    fakeDb.reset();
    panelActions().setStorageNote(null);
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ['a full disk', 'database or disk is full', 'The disk is full: a copy is waiting to be saved until space is freed.', 10],
    ['a lock', 'database is locked', 'Another program holds the history locked: a copy is waiting to be saved.', 3],
  ])('waits out %s, says so meanwhile, then stores both copies in order', async (_, failure, waiting, failures) => {
    const stored: string[] = [];
    const stop = onCaptureStored((record) => stored.push(record.content));
    let left = failures;
    const real = history.upsertClipboardEntry.getMockImplementation()!;
    history.upsertClipboardEntry.mockImplementation(async (...args) => {
      if (left > 0) {
        left -= 1;
        throw failure;
      }
      return real(...args);
    });
    const first = enqueueCapture(capture('first'));
    const second = enqueueCapture(capture('second'));
    await vi.advanceTimersByTimeAsync(RETRY_EVERY_MS);
    expect(note()).toBe(waiting);
    expect(stored).toEqual([]);
    await vi.advanceTimersByTimeAsync(RETRY_EVERY_MS * failures);
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(stored).toEqual(['first', 'second']);
    expect(note()).toBeNull();
    stop();
    history.upsertClipboardEntry.mockImplementation(real);
  });

  it('gives up on a lock after a minute and says the copy was not saved', async () => {
    const real = history.upsertClipboardEntry.getMockImplementation()!;
    history.upsertClipboardEntry.mockImplementation(async () => {
      throw 'database is locked';
    });
    const result = enqueueCapture(capture('blocked'));
    await vi.advanceTimersByTimeAsync(LOCK_WAIT_LIMIT_MS + RETRY_EVERY_MS * 2);
    expect(await result).toBe(false);
    expect(note()).toBe('A copy could not be saved: database is locked');
    expect(fakeDb.history).toEqual([]);
    history.upsertClipboardEntry.mockImplementation(real);
  });

  it('does not retry a failure that will not pass, and says so', async () => {
    const real = history.upsertClipboardEntry.getMockImplementation()!;
    history.upsertClipboardEntry.mockImplementation(async () => {
      throw 'cannot load sqlite:orvane.db: /x/orvane.db is not an Orvane history: file is not a database';
    });
    expect(await enqueueCapture(capture('lost'))).toBe(false);
    expect(note()).toBe(
      'A copy could not be saved: cannot load sqlite:orvane.db: /x/orvane.db is not an Orvane history: file is not a database',
    );
    expect(history.upsertClipboardEntry).toHaveBeenCalledTimes(1);
    history.upsertClipboardEntry.mockImplementation(real);
  });

  it('leaves out the joined text of a paste stack; a different copy after it is stored, and so is that text copied later', async () => {
    const stored: string[] = [];
    const stop = onCaptureStored((record) => stored.push(record.content));
    expectOwnWrite('one\ntwo');
    expect(await enqueueCapture(capture('one\ntwo'))).toBe(false);
    expect(await enqueueCapture(capture('three'))).toBe(true);
    expect(await enqueueCapture(capture('one\ntwo'))).toBe(true);
    expect(stored).toEqual(['three', 'one\ntwo']);
    expect(fakeDb.history.map((row) => row.content)).toEqual(['three', 'one\ntwo']);
    stop();
  });
});
