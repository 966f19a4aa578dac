import { parseLeadingDecimal } from '../../lib/leadingInteger';

export const DEFAULT_HISTORY_LIMIT = 500;
export const MIN_HISTORY_LIMIT = 10;
export const MAX_HISTORY_LIMIT = 5000;

/**
 * The limit to store for what the user typed: its leading decimal integer,
 * 500 when there is none or it is 0, kept within 10 to 5000.
 */
export function limitToStore(text: string): number {
  const typed = parseLeadingDecimal(text);
  const wanted = typed === null || typed === 0 ? DEFAULT_HISTORY_LIMIT : typed;
  return Math.min(MAX_HISTORY_LIMIT, Math.max(MIN_HISTORY_LIMIT, wanted));
}
