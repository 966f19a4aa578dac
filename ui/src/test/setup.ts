import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';
import { releaseKeys } from '../lib/keysHeld';
import { useUndoOffer } from '../lib/undo';
import { listArrived } from '../store/listSelection';
import { forgetPointer } from '../store/pointerMotion';

// jsdom lays nothing out. The virtual list sizes its window from the scroll
// element's client size and measures rows by their offset size: give every
// element the panel's size as client size and a row's height as offset size.
// (Tests of pure logic run without a document and skip this.)
if (typeof HTMLElement !== 'undefined') {
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => 580 });
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { configurable: true, get: () => 680 });
  Object.defineProperty(HTMLElement.prototype, 'offsetHeight', { configurable: true, get: () => 52 });
  Object.defineProperty(HTMLElement.prototype, 'offsetWidth', { configurable: true, get: () => 680 });
}

afterEach(() => {
  cleanup();
});

// Each test starts with the empty search listed (keys act at once), the
// pointer's resting place unknown, no keys held and no undo offered.
beforeEach(() => {
  listArrived('', false);
  forgetPointer();
  releaseKeys();
  useUndoOffer.setState({ offer: null });
});
