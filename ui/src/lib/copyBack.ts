// Choosing an entry puts it back on the clipboard. A choice that pastes
// hides the panel as soon as the copy has answered and has the core paste
// into the window the user came from; a copy-only choice (Shift, or "Paste
// after choosing" off) confirms with the "Copied" toast and hides 300 ms
// later. Either way the next show starts fresh.
import { copyText, hidePanel, pasteIntoPreviousWindow } from './commands';
import { detach } from './flow';
import { holdKeys, releaseKeys } from './keysHeld';
import { pasteAfterChoosing } from './pasteSetting';
import { showToast } from './toast';
import { startFresh } from '../store/freshStart';

export const HIDE_AFTER_COPY_MS = 300;

export interface ChoiceOptions {
  /** False for Shift+Enter and Shift+click: copy only. */
  paste?: boolean;
}

async function hideLater(): Promise<void> {
  await hidePanel();
  startFresh();
}

/** Confirms a copy once it has succeeded and hides the panel (pasting, unless copy-only). */
export async function confirmAndHide(copy: Promise<void>, { paste = true }: ChoiceOptions = {}): Promise<void> {
  // The setting is read while the copy runs, not after it.
  const pasting = paste ? pasteAfterChoosing().catch(() => true) : Promise.resolve(false);
  if (paste) holdKeys();
  try {
    await copy;
  } catch (failure) {
    releaseKeys();
    throw failure;
  }
  if (await pasting) {
    // The core hides the panel before it pastes: once it has answered the
    // panel is gone, and the fresh start is not seen happening.
    try {
      await pasteIntoPreviousWindow();
    } finally {
      releaseKeys();
      startFresh();
    }
    return;
  }
  releaseKeys();
  showToast('Copied');
  setTimeout(() => detach(hideLater()), HIDE_AFTER_COPY_MS);
}

export function copyTextBack(text: string, options: ChoiceOptions = {}): Promise<void> {
  return confirmAndHide(copyText(text), options);
}
