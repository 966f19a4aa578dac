// Stores every capture the core announces, whichever tab is shown. The
// history view only decides whether a stored capture joins the list it
// shows; were the store tied to that view, anything copied while another
// tab was open would be lost.
import { useEffect } from 'react';
import { detach } from '../../lib/flow';
import { upsertClipboardEntry } from './api';
import { listen } from '../../lib/ipc';
import type { CapturePayload, ClipboardEntry } from '../../lib/types';

export type CaptureStoredListener = (record: ClipboardEntry, capture: CapturePayload) => void;

const storedListeners = new Set<CaptureStoredListener>();

/** Hears about each capture once it is in the database. */
export function onCaptureStored(listener: CaptureStoredListener): () => void {
  storedListeners.add(listener);
  return () => storedListeners.delete(listener);
}

export async function storeCapture(capture: CapturePayload): Promise<void> {
  const stored = await upsertClipboardEntry(capture.content, capture.content_type, capture.preview, capture.content_hash);
  // The size is never stored: it lives only on records built from events.
  // The full picture is stored, and the list leaves it there as it does for
  // the image rows it loads.
  const record: ClipboardEntry =
    stored.content_type === 'image' ? { ...stored, content: '', content_omitted: true } : { ...stored };
  if (capture.width !== undefined) record.width = capture.width;
  if (capture.height !== undefined) record.height = capture.height;
  for (const listener of [...storedListeners]) listener(record, capture);
}

/** Keeps the page's one subscription to clipboard-changed while mounted. */
export function useCaptureStorage(): void {
  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    listen<CapturePayload>('clipboard-changed', (event) => detach(storeCapture(event.payload))).then(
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
