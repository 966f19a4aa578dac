import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useRepeatWhileShown } from './repeatWhileShown';

let shown: DocumentVisibilityState = 'visible';

function setShown(state: DocumentVisibilityState): void {
  shown = state;
  document.dispatchEvent(new Event('visibilitychange'));
}

describe('useRepeatWhileShown', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    shown = 'visible';
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => shown });
  });
  afterEach(() => {
    vi.useRealTimers();
    Reflect.deleteProperty(document, 'visibilityState');
  });

  it('runs at once, then on its rhythm while shown, never while hidden, and at once when shown again', () => {
    const task = vi.fn();
    const { unmount } = renderHook(() => useRepeatWhileShown(task, 5000));
    expect(task).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10000);
    expect(task).toHaveBeenCalledTimes(3);

    setShown('hidden');
    vi.advanceTimersByTime(60000);
    expect(task).toHaveBeenCalledTimes(3);
    expect(vi.getTimerCount()).toBe(0);

    setShown('visible');
    expect(task).toHaveBeenCalledTimes(4);
    vi.advanceTimersByTime(5000);
    expect(task).toHaveBeenCalledTimes(5);

    unmount();
    setShown('hidden');
    setShown('visible');
    vi.advanceTimersByTime(60000);
    expect(task).toHaveBeenCalledTimes(5);
  });

  it('mounted while hidden, runs once and waits for the show', () => {
    shown = 'hidden';
    const task = vi.fn();
    renderHook(() => useRepeatWhileShown(task, 5000));
    vi.advanceTimersByTime(60000);
    expect(task).toHaveBeenCalledTimes(1);
    setShown('visible');
    vi.advanceTimersByTime(5000);
    expect(task).toHaveBeenCalledTimes(3);
  });
});
