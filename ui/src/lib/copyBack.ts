// Choosing an entry puts it back on the clipboard, confirms, and gets the
// panel out of the way shortly after so the user sees the confirmation.
import { copyText, hidePanel } from './commands';
import { detach } from './flow';
import { showToast } from './toast';

export const HIDE_AFTER_COPY_MS = 300;

/** Confirms a copy once it has succeeded, then hides the panel. */
export async function confirmAndHide(copy: Promise<void>): Promise<void> {
  await copy;
  showToast('Copied');
  setTimeout(() => detach(hidePanel()), HIDE_AFTER_COPY_MS);
}

export function copyTextBack(text: string): Promise<void> {
  return confirmAndHide(copyText(text));
}
