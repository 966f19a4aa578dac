import { describe, expect, it } from 'vitest';
import { recordCombination } from './recordCombination';

const press = (code: string, key: string, mods: Partial<Record<'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey', boolean>> = {}) => ({
  code,
  key,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe('recordCombination', () => {
  it.each([
    [press('KeyV', 'v', { metaKey: true }), 'Super+V'],
    [press('KeyK', 'K', { ctrlKey: true, altKey: true, shiftKey: true }), 'Ctrl+Alt+Shift+K'],
    [press('Digit1', '!', { ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+1'],
    [press('F12', 'F12'), 'F12'],
    [press('Space', ' ', { altKey: true }), 'Alt+Space'],
    [press('Escape', 'Escape', { ctrlKey: true }), null], // not a key the core knows: waits
  ])('records %o as %s', (event, text) => {
    const recorded = recordCombination(event);
    if (text === null) expect(recorded.kind).toBe('wait');
    else expect(recorded).toEqual({ kind: 'combination', text });
  });

  it('cancels on Escape alone and waits on a lone modifier', () => {
    expect(recordCombination(press('Escape', 'Escape'))).toEqual({ kind: 'cancel' });
    expect(recordCombination(press('ControlLeft', 'Control', { ctrlKey: true }))).toEqual({ kind: 'wait' });
    expect(recordCombination(press('MetaLeft', 'Meta', { metaKey: true }))).toEqual({ kind: 'wait' });
  });
});
