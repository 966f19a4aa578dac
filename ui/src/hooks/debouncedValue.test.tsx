import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { debouncedValue } from './debouncedValue';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('starts with the input and follows it once it has settled for the delay', () => {
  const { result, rerender } = renderHook(({ v }) => debouncedValue(v), { initialProps: { v: 'a' } });
  expect(result.current).toBe('a');

  rerender({ v: 'ab' });
  act(() => vi.advanceTimersByTime(149));
  expect(result.current).toBe('a');
  act(() => vi.advanceTimersByTime(1));
  expect(result.current).toBe('ab');
});

it('restarts the delay on every change', () => {
  const { result, rerender } = renderHook(({ v }) => debouncedValue(v, 150), { initialProps: { v: 'a' } });
  rerender({ v: 'ab' });
  act(() => vi.advanceTimersByTime(100));
  rerender({ v: 'abc' });
  act(() => vi.advanceTimersByTime(100));
  expect(result.current).toBe('a');
  act(() => vi.advanceTimersByTime(50));
  expect(result.current).toBe('abc');
});
