/**
 * The card's top edge: level with the hovered row, but lifted as far as
 * needed to end at the window's bottom, and never above the window's top.
 */
export function previewTopFor(rowTop: number, cardHeight: number, windowHeight: number): number {
  return Math.max(0, Math.min(rowTop, windowHeight - cardHeight));
}
