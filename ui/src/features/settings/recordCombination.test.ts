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
    [press('Escape', 'Escape', { ctrlKey: true }), 'Ctrl+Escape'],
    [press('KeyV', 'v', { ctrlKey: true, altKey: true }), 'Ctrl+Alt+V'],
  ])('records %o as %s', (event, text) => {
    expect(recordCombination(event)).toEqual({ kind: 'combination', text });
  });

  it('takes Super from the Super key held down when the flags of the next key leave it out', () => {
    // WebKitGTK on X: the Super key's own press reads "Super" (code OSLeft), the V after it has no flag.
    const held = new Set<string>();
    for (const name of ['Meta', 'OS', 'Super', 'Hyper']) {
      held.clear();
      held.add(name);
      expect(recordCombination(press('KeyV', 'v'), held)).toEqual({ kind: 'combination', text: 'Super+V' });
    }
    const withState = { ...press('KeyV', 'v'), getModifierState: (name: string) => name === 'OS' };
    expect(recordCombination(withState)).toEqual({ kind: 'combination', text: 'Super+V' });
  });

  it('refuses with a reason what cannot be a shortcut', () => {
    const bare = recordCombination(press('KeyV', 'v'));
    expect(bare).toMatchObject({ kind: 'refused' });
    expect(bare.kind === 'refused' && bare.reason).toContain('V can\'t be a shortcut: it needs Ctrl, Alt or Super');
    const shifted = recordCombination(press('KeyV', 'V', { shiftKey: true }));
    expect(shifted.kind === 'refused' && shifted.reason).toContain('Shift+V can\'t be a shortcut');
    const unknown = recordCombination(press('IntlBackslash', '<', { ctrlKey: true }));
    expect(unknown.kind === 'refused' && unknown.reason).toContain('"<" can\'t be part of a shortcut');
  });

  it('cancels on Escape alone and waits on a lone modifier', () => {
    expect(recordCombination(press('Escape', 'Escape'))).toEqual({ kind: 'cancel' });
    expect(recordCombination(press('ControlLeft', 'Control', { ctrlKey: true }))).toEqual({ kind: 'wait' });
    expect(recordCombination(press('MetaLeft', 'Meta', { metaKey: true }))).toEqual({ kind: 'wait' });
    expect(recordCombination(press('OSLeft', 'OS'))).toEqual({ kind: 'wait' });
    expect(recordCombination(press('MetaLeft', 'Unidentified'))).toEqual({ kind: 'wait' });
  });
});
