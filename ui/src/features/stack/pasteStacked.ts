// Pasting the stack: the stacked texts are read in the order they were
// added, joined with the separator setting between them (none after the
// last), and the joined text is chosen as one entry would be: put on the
// clipboard, then pasted into the window the user came from, or only copied
// with the "Copied" toast when pasting is off or Shift was held.
//
// One joined paste rather than one paste per entry: the target gets the
// whole text in one go (a terminal cannot run half of it, an editor's undo
// takes it back in one step), the paste machinery stays the one that is
// tested on every desktop, and the clipboard ends holding the joined text,
// so Ctrl+V pastes the same again. The joined text is not stored in the
// history: its parts are there already (lib/ownWrites.ts).
import { copyText } from '../../lib/commands';
import { confirmAndHide } from '../../lib/copyBack';
import { expectOwnWrite } from '../../lib/ownWrites';
import { stackSeparator } from '../../lib/stackSeparator';
import { usePasteStack, type StackItem } from '../../store/pasteStack';

/** The whole text of a stacked item (a listed history text may be cut short). */
export type ReadStackedText = (item: StackItem) => Promise<string>;

export function joinStacked(texts: readonly string[], separator: string): string {
  return texts.join(separator);
}

export async function pasteStacked(readText: ReadStackedText, { paste = true }: { paste?: boolean } = {}): Promise<void> {
  const items = usePasteStack.getState().items;
  if (items.length === 0) return;
  const joined = Promise.all([Promise.all(items.map(readText)), stackSeparator()]).then(([texts, separator]) => {
    const text = joinStacked(texts, separator);
    expectOwnWrite(text);
    return copyText(text);
  });
  await confirmAndHide(joined, { paste });
  usePasteStack.getState().clear();
}
