// Stores every capture the core announces, whichever tab is shown. The
// history view only decides whether a stored capture joins the list it
// shows; were the store tied to that view, anything copied while another
// tab was open would be lost.
//
// Captures are stored one after another in the order they were announced,
// and a capture that meets a passing storage fault waits rather than being
// dropped: behind a lock another program holds, for up to a minute; on a
// full disk, until space returns. While it waits, and if it cannot be
// saved at all, the panel says so.
import { useEffect } from 'react';
import { noteAnnouncedCapture, rowsTheNextTrimTakes, upsertClipboardEntry } from './api';
import { keepRowsTheTrimTakes } from './keptContent';
import { saveEntryFormats } from '../formats/entryFormats';
import { dropReplacedSelection, noteCopied, recordSourceApp } from '../keep/keepApi';
import { listen } from '../../lib/ipc';
import { isOwnWrite } from '../../lib/ownWrites';
import type { CapturePayload, ClipboardEntry } from '../../lib/types';
import { panelActions, usePanelStore } from '../../store/panelStore';

export type CaptureStoredListener = (record: ClipboardEntry, capture: CapturePayload) => void;

export const LOCK_WAIT_LIMIT_MS = 60_000;
export const RETRY_EVERY_MS = 1_000;

const storedListeners = new Set<CaptureStoredListener>();

/** Hears about each capture once it is in the database. */
export function onCaptureStored(listener: CaptureStoredListener): () => void {
  storedListeners.add(listener);
  return () => storedListeners.delete(listener);
}

const isLocked = (message: string) => message.includes('database is locked') || message.includes('database table is locked');
const isDiskFull = (message: string) => message.includes('database or disk is full');

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Rows the trim removes stay listed until the list reloads and must stay
// usable; what the page has not read of them is read while it still can be.
// Keeping them is a courtesy: a failure here never costs the capture.
async function keepWhatTheTrimTakes(): Promise<void> {
  try {
    await keepRowsTheTrimTakes(usePanelStore.getState().clipboardHistory, await rowsTheNextTrimTakes());
  } catch (failure) {
    console.error(failure);
  }
}

async function storeNow(capture: CapturePayload): Promise<void> {
  if (capture.replaces !== undefined) {
    const dropped = await dropReplacedSelection(capture.replaces, capture.content_hash);
    if (dropped !== null) panelActions().removeClipboardEntry(dropped);
  }
  await keepWhatTheTrimTakes();
  const stored = await upsertClipboardEntry(capture.content, capture.content_type, capture.preview, capture.content_hash);
  if (capture.selection === undefined) noteCopied(capture.content_hash);
  // The latest copy with formats decides what is offered again.
  await saveEntryFormats(stored.id, capture.formats);
  // The size is never stored: it lives only on records built from events.
  // A picture or a long text is stored, and the list leaves it there as it
  // does for the rows it loads.
  const omitted = stored.content_type !== 'text' || stored.preview !== null;
  const record: ClipboardEntry = omitted ? { ...stored, content: '', content_omitted: true } : { ...stored };
  // The content is not kept here as well: the page's trim reads what it is
  // about to take first (keepWhatTheTrimTakes), and a picture held for every
  // capture would keep its whole base64 text in the page for as long as its
  // row is listed.
  if (capture.width !== undefined) record.width = capture.width;
  if (capture.height !== undefined) record.height = capture.height;
  if (capture.source_app !== undefined) {
    await recordSourceApp(stored.id, capture.source_app);
    record.source_app = capture.source_app;
  }
  for (const listener of [...storedListeners]) listener(record, capture);
}

// Whether the note shown is about a capture, so a later success clears it
// (a read-only note stays).
let captureNoteShown = false;

function showCaptureNote(message: string): void {
  captureNoteShown = true;
  panelActions().setStorageNote(message);
}

/** Stores one capture, waiting out a lock or a full disk; true when stored. */
export async function storeCapture(capture: CapturePayload): Promise<boolean> {
  const started = Date.now();
  for (;;) {
    try {
      await storeNow(capture);
      if (captureNoteShown) {
        captureNoteShown = false;
        panelActions().setStorageNote(null);
      }
      return true;
    } catch (failure) {
      const message = String(failure);
      const retry = isDiskFull(message) || (isLocked(message) && Date.now() - started < LOCK_WAIT_LIMIT_MS);
      if (!retry) {
        showCaptureNote(`A copy could not be saved: ${message}`);
        console.error(failure);
        return false;
      }
      showCaptureNote(
        isDiskFull(message)
          ? 'The disk is full: a copy is waiting to be saved until space is freed.'
          : 'Another program holds the history locked: a copy is waiting to be saved.',
      );
      await sleep(RETRY_EVERY_MS);
    }
  }
}

// Captures are stored strictly in the order announced, retries included.
let captureQueue: Promise<unknown> = Promise.resolve();

export function enqueueCapture(capture: CapturePayload): Promise<boolean> {
  // The joined text of a paste stack: its parts are stored already.
  if (isOwnWrite(capture)) return Promise.resolve(false);
  // The core holds the content it just announced: the upsert can name it
  // instead of sending it back.
  noteAnnouncedCapture(capture.content_hash, capture.content);
  const result = captureQueue.then(() => storeCapture(capture));
  captureQueue = result.catch(() => undefined);
  return result;
}

/** Keeps the page's one subscription to clipboard-changed while mounted. */
export function useCaptureStorage(): void {
  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    listen<CapturePayload>('clipboard-changed', (event) => void enqueueCapture(event.payload)).then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      (failure: unknown) => console.error(failure),
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, []);
}
