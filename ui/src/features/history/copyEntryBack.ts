// Choosing a history row puts its content back on the clipboard: an image
// row of the listing reads its picture back first.
import { copyImage, copyText } from '../../lib/commands';
import { confirmAndHide } from '../../lib/copyBack';
import type { ClipboardEntry } from '../../lib/types';
import { readFullContent } from './api';

export function copyEntryBack(entry: ClipboardEntry): Promise<void> {
  return confirmAndHide(
    entry.content_type === 'image'
      ? readFullContent(entry).then((content) => copyImage(content, entry.width ?? 0, entry.height ?? 0))
      : copyText(entry.content),
  );
}
