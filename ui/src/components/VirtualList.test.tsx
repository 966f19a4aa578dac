import { render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { VirtualList } from './VirtualList';

it('renders only the rows in view plus 8 on each side, in a block as tall as all rows', () => {
  // The test set-up gives the scroll area 580 px and each row 52 px.
  render(<VirtualList count={200} estimatedRowHeight={52} edgePadding={2} renderRow={(i) => <p>row {i}</p>} />);
  const shown = screen.getAllByText(/^row \d+$/);
  expect(shown[0]!.textContent).toBe('row 0');
  expect(shown.length).toBe(Math.ceil(580 / 52) + 8);
  const block = document.querySelector<HTMLElement>('.virtual-block')!;
  expect(block.style.height).toBe(`${200 * 52 + 4}px`);
  const second = shown[1]!.parentElement!;
  expect(second.style.transform).toBe(`translateY(${2 + 52}px)`);
});

it('scrolls to the current row only when a key moved it, not when the row count changes', () => {
  const scrolls = vi.fn();
  Element.prototype.scrollTo = scrolls as never;
  const list = (count: number, reveal: number) => (
    <VirtualList count={count} estimatedRowHeight={52} renderRow={(i) => <p>row {i}</p>} keepInView={150} revealRequest={reveal} />
  );
  const { rerender } = render(list(200, 0));
  scrolls.mockClear();
  // A delete, a capture: the count changes, the list stays where it is.
  rerender(list(199, 0));
  rerender(list(200, 0));
  expect(scrolls).not.toHaveBeenCalled();
  // A key moved the current row: it is brought into view.
  rerender(list(200, 1));
  expect(scrolls).toHaveBeenCalled();
});

it('asks for more rows when the rows near the end are drawn', () => {
  const nearEnd = vi.fn();
  const { rerender } = render(<VirtualList count={200} estimatedRowHeight={52} renderRow={(i) => <p>row {i}</p>} onNearEnd={nearEnd} />);
  expect(nearEnd).not.toHaveBeenCalled();
  rerender(<VirtualList count={25} estimatedRowHeight={52} renderRow={(i) => <p>row {i}</p>} onNearEnd={nearEnd} />);
  expect(nearEnd).toHaveBeenCalled();
});
