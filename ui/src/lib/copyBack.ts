// Choosing an entry puts it back on the clipboard, confirms, and gets the
// panel out of the way shortly after so the user sees the confirmation;
// unless the choice was made with Shift or "Paste after choosing" is off, the
// entry is then pasted into the window the user came from.
import { copyText, hidePanel, pasteIntoPreviousWindow } from './commands';
import { detach } from './flow';
import { pasteAfterChoosing } from './pasteSetting';
import { showToast } from './toast';

export const HIDE_AFTER_COPY_MS = 300;

export interface ChoiceOptions {
  /** False for Shift+Enter and Shift+click: copy only. */
  paste?: boolean;
}

async function hideAndMaybePaste(paste: boolean): Promise<void> {
  if (paste && (await pasteAfterChoosing().catch(() => true))) await pasteIntoPreviousWindow();
  else await hidePanel();
}

/** Confirms a copy once it has succeeded, then hides the panel (and pastes). */
export async function confirmAndHide(copy: Promise<void>, { paste = true }: ChoiceOptions = {}): Promise<void> {
  await copy;
  showToast('Copied');
  setTimeout(() => detach(hideAndMaybePaste(paste)), HIDE_AFTER_COPY_MS);
}

export function copyTextBack(text: string, options: ChoiceOptions = {}): Promise<void> {
  return confirmAndHide(copyText(text), options);
}
