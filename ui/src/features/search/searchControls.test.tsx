import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, expect, it, vi } from 'vitest';
import { matchesLiveFilter } from '../history/liveFilter';
import { looksLikeSingleLink } from './kindFilter';
import { FindTextInImagesSetting } from './FindTextInImagesSetting';
import { ImageTextSection } from './MatchPreview';

const stored = new Map<string, string>();
vi.mock('../settings/api', () => ({
  getSetting: vi.fn(async (key: string) => stored.get(key) ?? null),
  setSetting: vi.fn(async (key: string, value: string) => void stored.set(key, value)),
}));
const copied: string[] = [];
vi.mock('../../lib/commands', () => ({ copyText: vi.fn(async (text: string) => void copied.push(text)) }));
vi.mock('../../lib/toast', () => ({ showToast: vi.fn() }));

beforeEach(() => {
  stored.clear();
  copied.length = 0;
});

const text = (content: string) => ({ content, content_type: 'text', preview: null, content_hash: 'h' });
const image = { content: 'iVBOR', content_type: 'image', preview: null, content_hash: 'i' };

it.each([
  ['text', text('hello'), 'all', true],
  ['text', text('hello'), 'text', true],
  ['text', text('hello'), 'image', false],
  ['text', text('hello'), 'link', false],
  ['a link', text(' https://example.org/a '), 'link', true],
  ['a sentence with a link', text('see https://example.org'), 'link', false],
  ['an image', image, 'image', true],
  ['an image', image, 'text', false],
] as const)('a fresh capture of %s is listed live under %s: %s', (_, capture, kind, listed) => {
  expect(matchesLiveFilter(capture, '', kind)).toBe(listed);
});

it('takes a link as the core does: one address, nothing around it', () => {
  expect(looksLikeSingleLink('www.example.org')).toBe(true);
  expect(looksLikeSingleLink('mailto:me@example.org')).toBe(true);
  expect(looksLikeSingleLink('https://')).toBe(false);
  expect(looksLikeSingleLink('example.org')).toBe(false);
});

it('"Find text in images" is on unless stored off, and stores what the switch says', async () => {
  render(<FindTextInImagesSetting />);
  const toggle = screen.getByRole('switch', { name: 'Find text in images' });
  await act(async () => {});
  expect(toggle.getAttribute('aria-checked')).toBe('true');
  await act(async () => {
    fireEvent.click(toggle);
  });
  expect(stored.get('find_text_in_images')).toBe('false');
  expect(toggle.getAttribute('aria-checked')).toBe('false');
});

it("shows an image's text marked, copies it with the button and with Alt+C", async () => {
  const { container } = render(
    <ImageTextSection details={{ marks: [], imageText: 'Quarterly invoice overdue', imageMarks: [[10, 17]] }} />,
  );
  expect(container.querySelector('mark')?.textContent).toBe('invoice');
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: 'Copy text' }));
  });
  await act(async () => {
    fireEvent.keyDown(window, { key: 'c', code: 'KeyC', altKey: true });
  });
  expect(copied).toEqual(['Quarterly invoice overdue', 'Quarterly invoice overdue']);
});

it('shows nothing for an image with no text read', () => {
  const { container } = render(<ImageTextSection details={{ marks: [], imageText: null, imageMarks: [] }} />);
  expect(container.textContent).toBe('');
});
