import type { CapturePayload } from '../../lib/types';

/**
 * Whether a fresh capture belongs in the list shown for this search text.
 * Fully lower-cased and trimmed, unlike the database's search (LIKE is
 * case-blind for ASCII only and keeps blanks), so a capture listed live can
 * be missing after the next load of the same search.
 */
export function matchesLiveFilter(capture: CapturePayload, searchQuery: string): boolean {
  const filter = searchQuery.trim().toLowerCase();
  if (filter === '') return true;
  return capture.content_type === 'text' && capture.content.toLowerCase().includes(filter);
}
