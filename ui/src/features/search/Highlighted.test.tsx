import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, expect, it } from 'vitest';
import { initialPanelState, usePanelStore } from '../../store/panelStore';
import { Highlighted, parseExcerpt } from './Highlighted';
import { KindFilter } from './KindFilter';

beforeEach(() => usePanelStore.setState(initialPanelState));

it('marks each range and leaves the rest as text', () => {
  const { container } = render(
    <p>
      <Highlighted text="a kaleidoscope 😀 turns" marks={[[2, 14], [18, 23], [5, 3], [40, 50]]} />
    </p>,
  );
  expect([...container.querySelectorAll('mark')].map((m) => m.textContent)).toEqual(['kaleidoscope', 'turns']);
  expect(container.textContent).toBe('a kaleidoscope 😀 turns');
});

it('reads only well-formed excerpts', () => {
  expect(parseExcerpt('{"text":"ab","marks":[[0,1]]}')).toEqual({ text: 'ab', marks: [[0, 1]] });
  expect(parseExcerpt('{"text":"ab","marks":[[0]]}')).toBeNull();
  expect(parseExcerpt('not json')).toBeNull();
  expect(parseExcerpt(null)).toBeNull();
});

it('chooses a kind by click, by arrows inside it and by Alt+arrows from anywhere', () => {
  render(
    <>
      <input aria-label="Search" />
      <KindFilter />
    </>,
  );
  const chosen = () => screen.getByRole('radio', { checked: true }).textContent;
  expect(chosen()).toBe('All');
  fireEvent.click(screen.getByRole('radio', { name: 'Images' }));
  expect(usePanelStore.getState().entryKind).toBe('image');
  fireEvent.keyDown(screen.getByRole('radio', { name: 'Images' }), { key: 'ArrowRight' });
  expect(chosen()).toBe('Links');
  expect(document.activeElement).toBe(screen.getByRole('radio', { name: 'Links' }));
  fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight' });
  expect(chosen()).toBe('All');
  const field = screen.getByLabelText('Search');
  field.focus();
  fireEvent.keyDown(field, { key: 'ArrowLeft', altKey: true });
  expect(chosen()).toBe('Links');
  expect(usePanelStore.getState().entryKind).toBe('link');
  // Only one option is in the tab order: Tab from the field lands on the chosen one.
  expect(screen.getAllByRole('radio').filter((b) => b.tabIndex === 0).map((b) => b.textContent)).toEqual(['Links']);
});
