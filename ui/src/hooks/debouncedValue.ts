import { useEffect, useState } from 'react';

export const SEARCH_DEBOUNCE_MS = 150;

/**
 * A React hook: the input value, held back until it has stayed unchanged for
 * the delay. Each change of the input starts the delay again.
 */
export function debouncedValue<T>(value: T, delayMs = SEARCH_DEBOUNCE_MS): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
}
