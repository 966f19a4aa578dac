// The paste stack's keys, from the search field: Ctrl+Enter stacks the
// current row (or takes it out of the stack), and while a stack exists
// Enter pastes it (Shift+Enter only copies) instead of choosing the current
// row. A focused row stacks itself (see components/ItemRow.tsx) and leaves
// Enter to this handler while a stack exists; a focused button keeps its
// own keys. Escape's part (clearing the stack before hiding) is in
// shellKeys.ts.
import { readListedContent } from '../features/history/keptContent';
import { pasteStacked, type ReadStackedText } from '../features/stack/pasteStacked';
import { detach } from '../lib/flow';
import { whenListed } from '../store/listSelection';
import { isStackKey, stackedCount, toggleStackedRow } from '../store/pasteStack';
import { usePanelStore } from '../store/panelStore';
import { isSearchField } from './selectionKeys';
import { selectedItem } from './shownRows';

const readStackedText: ReadStackedText = (item) =>
  item.type === 'clipboard' ? readListedContent(item.entry) : Promise.resolve(item.snippet.content);

const isRow = (target: EventTarget | null) => target instanceof HTMLElement && target.dataset.hoverItem === 'true';

/** True when the key was the stack's and has been handled. */
export function handleStackKey(event: KeyboardEvent): boolean {
  // Overlays own their keys.
  const { showSettings, showSnippetEditor } = usePanelStore.getState();
  if (showSettings || showSnippetEditor) return false;
  if (isStackKey(event)) {
    if (!isSearchField(event.target)) return false;
    event.preventDefault();
    // The current row of the list the typed search asks for.
    whenListed(usePanelStore.getState().searchQuery, () => {
      const item = selectedItem();
      if (item) toggleStackedRow(item);
    });
    return true;
  }
  const plainEnter = event.key === 'Enter' && !event.ctrlKey && !event.altKey && !event.metaKey;
  if (!plainEnter || stackedCount() === 0) return false;
  if (!isSearchField(event.target) && !isRow(event.target)) return false;
  event.preventDefault();
  detach(pasteStacked(readStackedText, { paste: !event.shiftKey }));
  return true;
}
