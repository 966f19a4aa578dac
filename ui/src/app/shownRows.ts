// The rows of the list on show, as the keyboard sees them: which entry the
// selection rests on, which rows are in view, how many fit on a page, and
// choosing one of them as a click would.
import { copyEntryBack } from '../features/history/copyEntryBack';
import { copyTextBack } from '../lib/copyBack';
import { detach } from '../lib/flow';
import { usePanelStore, type HoveredItem } from '../store/panelStore';
import { useSelectionStore } from '../store/listSelection';

const ROW_SELECTOR = '.panel-content .virtual-row';
const FALLBACK_PAGE_ROWS = 10;

export function shownCount(): number {
  const s = usePanelStore.getState();
  return s.activeTab === 'history' ? s.clipboardHistory.length : s.snippets.length;
}

/** The item at `index` of the shown list, in the hovered item's shape. */
export function itemAt(index: number): HoveredItem | null {
  const s = usePanelStore.getState();
  if (s.activeTab === 'history') {
    const entry = s.clipboardHistory[index];
    return entry ? { type: 'clipboard', entry } : null;
  }
  const snippet = s.snippets[index];
  return snippet ? { type: 'snippet', snippet } : null;
}

/** The current row's item: what Enter, Alt+P, Alt+E and Alt+Delete act on. */
export function selectedItem(): HoveredItem | null {
  return itemAt(useSelectionStore.getState().index);
}

/**
 * A key moved the current row: the card follows it, beside the row once the
 * row is drawn in view (the list may scroll to it first). No card while the
 * row is not drawn.
 */
export function followWithCard(index: number): void {
  const item = itemAt(index);
  const actions = usePanelStore.getState();
  actions.setHoveredItem(item);
  const place = () => {
    const row = document.querySelector<HTMLElement>(`${ROW_SELECTOR}[data-index="${index}"]`);
    if (row && useSelectionStore.getState().index === index) {
      usePanelStore.getState().setHoveredItemY(row.getBoundingClientRect().top);
    }
  };
  place();
  requestAnimationFrame(() => requestAnimationFrame(place));
}

/**
 * Chooses the row at `index` exactly as a click does (`paste` false: as a
 * Shift+click); `plainText` offers the text alone, without its formatting.
 */
export function chooseRow(index: number, paste: boolean, plainText = false): boolean {
  const item = itemAt(index);
  if (!item) return false;
  useSelectionStore.getState().select(index);
  detach(
    item.type === 'clipboard'
      ? copyEntryBack(item.entry, { paste, plainText })
      : copyTextBack(item.snippet.content, { paste }),
  );
  return true;
}

function scrollArea(): HTMLElement | null {
  return document.querySelector<HTMLElement>('.panel-content .virtual-scroll');
}

/** List indexes of the rows at least partly in view, top to bottom. */
export function visibleRowIndexes(): number[] {
  const area = scrollArea();
  if (!area) return [];
  const view = area.getBoundingClientRect();
  return Array.from(document.querySelectorAll<HTMLElement>(ROW_SELECTOR))
    .filter((row) => {
      const r = row.getBoundingClientRect();
      return r.bottom > view.top + 1 && r.top < view.bottom - 1;
    })
    .map((row) => Number(row.dataset.index))
    .sort((a, b) => a - b);
}

/** Rows that fit in the scroll area: the step of Page Down and Page Up. */
export function pageRows(): number {
  const area = scrollArea();
  const row = document.querySelector<HTMLElement>(ROW_SELECTOR);
  const height = row?.getBoundingClientRect().height ?? 0;
  if (!area || height <= 0) return FALLBACK_PAGE_ROWS;
  return Math.max(1, Math.floor(area.clientHeight / height));
}
