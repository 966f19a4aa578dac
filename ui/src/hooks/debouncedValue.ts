import { useEffect, useState } from 'react';

export const SEARCH_DEBOUNCE_MS = 150;

/**
 * A React hook: the input value, held back until it has stayed unchanged for
 * the delay. Each change of the input starts the delay again.
 */
export function useDebouncedValue<T>(value: T, delayMs = SEARCH_DEBOUNCE_MS): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
}

/**
 * The same hook under its documented name. Components call it as
 * useDebouncedValue, so the lint's hooks rules know it for a hook.
 */
export const debouncedValue = useDebouncedValue;
