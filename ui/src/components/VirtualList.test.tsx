import { render, screen } from '@testing-library/react';
import { expect, it } from 'vitest';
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
