import { afterEach, expect, it } from 'vitest';
import { applyPlatformClasses, cardFits, windowIsTransparent } from './windowLayout';

afterEach(() => {
  delete window.__ORVANE__;
});

it.each([
  [false, false, 'platform-windows'],
  [false, true, 'platform-windows window-transparent'],
  [true, false, ''],
])('mac %s, transparent %s → classes %j', (mac, transparent, classes) => {
  const root = document.createElement('html');
  applyPlatformClasses(root, mac, transparent);
  expect(root.className).toBe(classes);
});

it('reads transparency from what the core injected', () => {
  expect(windowIsTransparent()).toBe(false);
  window.__ORVANE__ = { platform: 'linux', transparent: true };
  expect(windowIsTransparent()).toBe(true);
});

it.each([
  [680, false, false],
  [1107, false, false],
  [1108, false, true],
  [1368, false, true],
  [1367, true, false],
  [1368, true, true],
])('a window %i px wide (mac %s) holds the card: %s', (width, mac, fits) => {
  expect(cardFits(width, mac)).toBe(fits);
});
