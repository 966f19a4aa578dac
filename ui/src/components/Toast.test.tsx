import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { showToast } from '../lib/toast';
import { Toast } from './Toast';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const toast = () => screen.getByRole('status');

it('is a polite status region that shows a text for 1500 ms', () => {
  render(<Toast />);
  expect(toast().getAttribute('aria-live')).toBe('polite');
  expect(toast().className).toBe('toast');

  act(() => showToast('Copied'));
  expect(toast().className).toBe('toast show');
  expect(toast().textContent).toBe('Copied');
  act(() => vi.advanceTimersByTime(1499));
  expect(toast().className).toBe('toast show');
  act(() => vi.advanceTimersByTime(1));
  expect(toast().className).toBe('toast');
});

it('hides a second toast when the first one is up: timers do not cancel each other', () => {
  render(<Toast />);
  act(() => showToast('Copied'));
  act(() => vi.advanceTimersByTime(1000));
  act(() => showToast('Saved to Snippets'));
  expect(toast().textContent).toBe('Saved to Snippets');
  act(() => vi.advanceTimersByTime(500));
  expect(toast().className).toBe('toast');
});

it('does nothing when no toast is mounted', () => {
  const { unmount } = render(<Toast />);
  unmount();
  expect(() => showToast('Copied')).not.toThrow();
});
