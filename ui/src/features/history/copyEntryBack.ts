// Choosing a history row puts its content back on the clipboard: an image
// row or a long text of the listing reads its content back first (or uses
// the one kept for it, once the trim has removed the row).
import { copyImage, copyText } from '../../lib/commands';
import { confirmAndHide, type ChoiceOptions } from '../../lib/copyBack';
import type { ClipboardEntry } from '../../lib/types';
import { readListedContent } from './keptContent';

export function copyEntryBack(entry: ClipboardEntry, options: ChoiceOptions = {}): Promise<void> {
  return confirmAndHide(
    entry.content_type === 'image'
      ? readListedContent(entry).then((content) => copyImage(content, entry.width ?? 0, entry.height ?? 0))
      : readListedContent(entry).then((content) => copyText(content)),
    options,
  );
}
