// Choosing an entry puts it back on the clipboard, confirms, and gets the
// panel out of the way shortly after so the user sees the confirmation.
import { copyImage, copyText, hidePanel } from './commands';
import { detach } from './flow';
import { readFullContent } from './history';
import { showToast } from './toast';
import type { ClipboardEntry } from './types';

export const HIDE_AFTER_COPY_MS = 300;

async function confirmAndHide(copy: Promise<void>): Promise<void> {
  await copy;
  showToast('Copied');
  setTimeout(() => detach(hidePanel()), HIDE_AFTER_COPY_MS);
}

export function copyEntryBack(entry: ClipboardEntry): Promise<void> {
  return confirmAndHide(
    entry.content_type === 'image'
      ? readFullContent(entry).then((content) => copyImage(content, entry.width ?? 0, entry.height ?? 0))
      : readFullContent(entry).then((content) => copyText(content)),
  );
}

export function copyTextBack(text: string): Promise<void> {
  return confirmAndHide(copyText(text));
}
