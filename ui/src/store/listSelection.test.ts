import { describe, expect, it } from 'vitest';
import { altDigit, moveSelection, selectionMoveFor, type SelectionMove } from './listSelection';

describe('moveSelection', () => {
  const table: [number, number, SelectionMove, number][] = [
    // index, count, move, expected (page of 10 rows)
    [0, 3, 'down', 1],
    [2, 3, 'down', 2], // stays on the last row
    [0, 3, 'up', 0], // stays on the first row
    [5, 100, 'pageDown', 15],
    [95, 100, 'pageDown', 99],
    [5, 100, 'pageUp', 0],
    [50, 100, 'home', 0],
    [0, 100, 'end', 99],
    [0, 0, 'down', 0], // an empty list
    [7, 3, 'up', 2], // a list that shrank under the selection
  ];
  it.each(table)('from %i of %i, %s gives %i', (index, count, move, expected) => {
    expect(moveSelection(index, count, move, 10)).toBe(expected);
  });
});

describe('selectionMoveFor', () => {
  it('moves with the arrows and page keys while typing, but leaves Home and End to the text', () => {
    const key = (k: string) => ({ key: k, altKey: false, ctrlKey: false, metaKey: false, shiftKey: false });
    expect(selectionMoveFor(key('ArrowDown'), true)).toBe('down');
    expect(selectionMoveFor(key('PageUp'), true)).toBe('pageUp');
    expect(selectionMoveFor(key('Home'), true)).toBeNull();
    expect(selectionMoveFor(key('End'), false)).toBe('end');
    expect(selectionMoveFor({ ...key('ArrowDown'), shiftKey: true }, true)).toBeNull();
    expect(selectionMoveFor(key('a'), false)).toBeNull();
  });
});

describe('altDigit', () => {
  it('reads Alt+1 to Alt+9 by the key position, and nothing else', () => {
    const alt = (code: string, key: string, extra = {}) => ({ code, key, altKey: true, ctrlKey: false, metaKey: false, ...extra });
    expect(altDigit(alt('Digit3', '3'))).toBe(3);
    expect(altDigit(alt('Digit1', '¡'))).toBe(1); // a layout where Alt changes the character
    expect(altDigit(alt('Digit0', '0'))).toBeNull();
    expect(altDigit(alt('Digit3', '3', { altKey: false }))).toBeNull();
    expect(altDigit(alt('Digit3', '3', { ctrlKey: true }))).toBeNull();
  });
});
