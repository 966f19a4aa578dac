// Where the panel and the preview card sit inside the panel window.
//
// The core makes the window 1368 px wide while shown from the tray (680 at
// first), narrower where the work area is: the work area's width while a
// card of the narrowest kind still fits beside the panel, else the panel
// alone. The width is all the page needs to know whether the card fits. On every platform the panel is PANEL_WIDTH wide at the window's
// right edge and the card sits to its left, 8 px apart, so the two never
// overlap. Elsewhere than macOS the card is OTHER_PREVIEW_WIDTH wide with its
// right edge PANEL_WIDTH + 8 px from the window's right edge; a window too
// narrow to hold it (the initial 680 px) shows no card at all rather than a
// cut one. With a compositor the rest of the window stays unpainted;
// without one the whole window takes the panel's background, so the space
// left of the panel reads as part of it rather than as garbage.
import { isMac } from '../store/platform';

export const PANEL_WIDTH = 680;
export const PANEL_CARD_GAP = 8;
export const MAC_PREVIEW_WIDTH = 680;
export const OTHER_PREVIEW_WIDTH = 420;

export const previewWidth = isMac ? MAC_PREVIEW_WIDTH : OTHER_PREVIEW_WIDTH;

/** Whether the card fits beside the panel in a window this wide. */
export function cardFits(windowWidth: number, mac = isMac): boolean {
  return windowWidth >= PANEL_WIDTH + PANEL_CARD_GAP + (mac ? MAC_PREVIEW_WIDTH : OTHER_PREVIEW_WIDTH);
}

interface InjectedPlatform {
  platform?: string;
  transparent?: boolean;
}

declare global {
  interface Window {
    __ORVANE__?: InjectedPlatform;
  }
}

/** True when the core gave the window an alpha channel (a compositor runs). */
export function windowIsTransparent(): boolean {
  return window.__ORVANE__?.transparent === true;
}

/**
 * Marks the document for this platform before the first paint: every
 * platform but macOS gets "platform-windows"; a window with an alpha channel
 * also gets "window-transparent", which leaves everything outside the panel
 * and the card unpainted.
 */
export function applyPlatformClasses(root: HTMLElement, mac: boolean, transparent: boolean): void {
  root.classList.toggle('platform-windows', !mac);
  root.classList.toggle('window-transparent', transparent);
}
