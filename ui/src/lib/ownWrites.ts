// A text the page put on the clipboard for one paste only (the joined paste
// stack). The core announces it like any copy once its self-write hold
// drops; its parts are in the history already, so storing it would add a
// row nobody copied. The capture storage asks here and leaves it out. The
// note lasts until a different capture arrives: the core announces a
// content once, however often it is read again.
import type { CapturePayload } from './types';

let pending: string | null = null;

export function expectOwnWrite(text: string): void {
  pending = text;
}

/** True when the capture is the text noted last: it is not to be stored. */
export function isOwnWrite(capture: Pick<CapturePayload, 'content' | 'content_type'>): boolean {
  if (pending === null) return false;
  if (capture.content_type === 'text' && capture.content === pending) return true;
  pending = null;
  return false;
}
