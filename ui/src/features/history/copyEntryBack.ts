// Choosing a history row puts its content back on the clipboard: an image
// row or a long text of the listing reads its content back first (or uses
// the one kept for it, once the trim has removed the row). What the entry
// offered beside its content (HTML, a copy of files' own targets) is offered
// again, unless only the text is wanted (Ctrl+Shift+Enter).
import { copyImage, copyText, copyWithFormats } from '../../lib/commands';
import { confirmAndHide, type ChoiceOptions } from '../../lib/copyBack';
import type { ClipboardEntry } from '../../lib/types';
import { readEntryFormats, type EntryFormats } from '../formats/entryFormats';
import { pathsText } from '../formats/fileList';
import { readListedContent } from './keptContent';

export interface EntryChoiceOptions extends ChoiceOptions {
  /** The text alone: a formatted text without its HTML, a files entry as its paths. */
  plainText?: boolean;
}

async function formatsOf(entry: ClipboardEntry): Promise<EntryFormats> {
  try {
    return await readEntryFormats(entry.id);
  } catch (failure) {
    // A row the trim took keeps its content but not its formats: the text
    // (or the list, for files) is still worth offering.
    console.error(failure);
    return {};
  }
}

async function copyContent(entry: ClipboardEntry, content: string, plainText: boolean): Promise<void> {
  const files = entry.content_type === 'files';
  if (plainText) return copyText(files ? pathsText(content) : content);
  const formats = await formatsOf(entry);
  if (files) return copyWithFormats(content, 'files', formats);
  return Object.keys(formats).length > 0 ? copyWithFormats(content, 'text', formats) : copyText(content);
}

export function copyEntryBack(entry: ClipboardEntry, options: EntryChoiceOptions = {}): Promise<void> {
  const { plainText = false, ...choice } = options;
  return confirmAndHide(
    entry.content_type === 'image'
      ? readListedContent(entry).then((content) => copyImage(content, entry.width ?? 0, entry.height ?? 0))
      : readListedContent(entry).then((content) => copyContent(entry, content, plainText)),
    choice,
  );
}
