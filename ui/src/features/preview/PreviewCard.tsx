// The card beside the panel with the whole content of the hovered row. It
// shows once the hovered item has stayed the same for PREVIEW_DELAY_MS and
// goes at once when it changes.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { ClipboardEntry } from '../../lib/types';
import { usePanelStore, type HoveredItem } from '../../store/panelStore';
import { isMac } from '../../store/platform';
import { useWindowWidth } from '../../hooks/windowWidth';
import { PANEL_CARD_GAP, PANEL_WIDTH, cardFits, previewWidth } from '../../layout/windowLayout';
import { previewTopFor } from './placement';
import { PreviewContent, type ContentReader } from './PreviewContent';

export const PREVIEW_DELAY_MS = 600;

/**
 * The hovered item is the copy taken when the pointer entered the row, and
 * it stays that copy so the card does not start its delay again. Its pin
 * state is read from the list, though: after Alt+P the card must offer to
 * unpin what the row now shows as pinned.
 */
export function withLivePin(item: HoveredItem | null, list: readonly ClipboardEntry[]): HoveredItem | null {
  if (item?.type !== 'clipboard') return item;
  const live = list.find((entry) => entry.id === item.entry.id);
  if (!live || Boolean(live.is_pinned) === Boolean(item.entry.is_pinned)) return item;
  return { type: 'clipboard', entry: { ...item.entry, is_pinned: live.is_pinned } };
}

interface PreviewCardProps {
  readFullContent: ContentReader;
}

export function PreviewCard({ readFullContent }: PreviewCardProps) {
  const hoveredItem = usePanelStore((s) => s.hoveredItem);
  const hoveredItemY = usePanelStore((s) => s.hoveredItemY);
  const clipboardHistory = usePanelStore((s) => s.clipboardHistory);
  // An overlay (the settings, the snippet editor) covers the list the card
  // speaks of: no card while one is open.
  const overlayOpen = usePanelStore((s) => s.showSettings || s.showSnippetEditor);
  const [previewVisible, setPreviewVisible] = useState(false);
  const [previewTop, setPreviewTop] = useState(0);
  const cardRef = useRef<HTMLDivElement>(null);

  // Every change of the hovered item, even to a new record of the same
  // row, hides the card and starts the delay again.
  useEffect(() => {
    setPreviewVisible(false);
    if (!hoveredItem) return;
    const timer = setTimeout(() => setPreviewVisible(true), PREVIEW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [hoveredItem]);

  // The width is read as the card is about to show, not only from resize
  // events: WebKit sends none to a page hidden since load, so a panel first
  // shown wide (from the tray) would otherwise keep the width it started
  // with. The hook still re-renders the card when a resize does arrive.
  useWindowWidth();
  const shown = previewVisible && hoveredItem !== null && !overlayOpen && (isMac || cardFits(window.innerWidth));

  useLayoutEffect(() => {
    const card = cardRef.current;
    if (!shown || !card) return;
    // Measure the card at its natural height (up to the window's), not as
    // cut by the previous row's placement.
    const windowHeight = window.innerHeight;
    card.style.maxHeight = `${windowHeight}px`;
    const top = previewTopFor(hoveredItemY, card.getBoundingClientRect().height, windowHeight);
    card.style.maxHeight = `${windowHeight - top}px`;
    setPreviewTop(top);
  }, [shown, hoveredItem, hoveredItemY]);

  if (!shown) return null;
  const place = isMac
    ? { className: 'preview-card preview-card-left', style: { left: 0 } }
    : { className: 'preview-card preview-card-other', style: { right: PANEL_WIDTH + PANEL_CARD_GAP } };
  return (
    <div
      ref={cardRef}
      className={place.className}
      style={{ ...place.style, top: previewTop, width: previewWidth, maxHeight: window.innerHeight - previewTop }}
    >
      <PreviewContent item={withLivePin(hoveredItem, clipboardHistory)} readFullContent={readFullContent} />
    </div>
  );
}
