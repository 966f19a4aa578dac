// The rows' part in the paste stack: Ctrl+click and Ctrl+Enter on a focused
// row stack it, the badges number the stacked rows in the order added, and
// a focused row leaves Enter to the stack while one exists.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { entry } from '../test/records';
import { usePasteStack } from '../store/pasteStack';
import { ItemRow } from './ItemRow';

const entries = [entry(1, { content: 'one' }), entry(2, { content: 'two' }), entry(3, { content: 'three' })];
const activate = vi.fn();

function renderRows() {
  render(
    <>
      {entries.map((e, index) => (
        <ItemRow key={e.id} item={{ type: 'clipboard', entry: e }} index={index} onActivate={activate} actions={<button type="button">Pin</button>}>
          <span className="row-label">{e.content}</span>
        </ItemRow>
      ))}
    </>,
  );
}

const rows = () => screen.getAllByRole('button').filter((el) => el.classList.contains('item-row'));
const badges = () => rows().map((row) => row.querySelector('.stack-badge')?.textContent ?? null);

beforeEach(() => {
  usePasteStack.setState({ items: [] });
  activate.mockClear();
});

describe('stacking from the rows', () => {
  it('Ctrl+click stacks rows with numbers in the order clicked and does not choose them; Ctrl+click again takes one out and renumbers', () => {
    renderRows();
    fireEvent.click(rows()[2]!, { ctrlKey: true });
    fireEvent.click(rows()[0]!, { ctrlKey: true });
    fireEvent.click(rows()[1]!, { ctrlKey: true });
    expect(badges()).toEqual(['2', '3', '1']);
    fireEvent.click(rows()[2]!, { ctrlKey: true });
    expect(badges()).toEqual(['1', '2', null]);
    expect(activate).not.toHaveBeenCalled();
  });

  it('Ctrl+Enter on a focused row stacks it; with a stack, Enter on a focused row is left to the stack', () => {
    renderRows();
    expect(fireEvent.keyDown(rows()[1]!, { key: 'Enter', ctrlKey: true })).toBe(false);
    expect(badges()).toEqual([null, '1', null]);
    // Not handled here: the window's keys paste the stack.
    expect(fireEvent.keyDown(rows()[0]!, { key: 'Enter' })).toBe(true);
    expect(activate).not.toHaveBeenCalled();
    act(() => usePasteStack.getState().clear());
    expect(badges()).toEqual([null, null, null]);
    fireEvent.keyDown(rows()[0]!, { key: 'Enter' });
    expect(activate).toHaveBeenCalledWith(false);
  });

  it('a plain click and Shift+click still choose the row', () => {
    renderRows();
    fireEvent.click(rows()[0]!);
    fireEvent.click(rows()[1]!, { shiftKey: true });
    expect(activate.mock.calls).toEqual([[false], [true]]);
    expect(badges()).toEqual([null, null, null]);
  });
});
