import type { CapturePayload, EntryKind } from '../../lib/types';
import { looksLikeSingleLink } from '../search/kindFilter';

/**
 * Whether a fresh capture belongs in the list shown for this search text and
 * kind. Fully lower-cased and trimmed, the search text as one piece: a rough
 * cut of the database's search (words in any order, typos), so a capture
 * left out live can be listed after the next load of the same search.
 */
export function matchesLiveFilter(capture: CapturePayload, searchQuery: string, kind: EntryKind = 'all'): boolean {
  if (kind === 'text' && capture.content_type !== 'text') return false;
  if (kind === 'image' && capture.content_type !== 'image') return false;
  if (kind === 'link' && (capture.content_type !== 'text' || !looksLikeSingleLink(capture.content))) return false;
  const filter = searchQuery.trim().toLowerCase();
  if (filter === '') return true;
  // A files entry is searched by its names (its preview), as in the database.
  if (capture.content_type === 'files') return (capture.preview ?? '').toLowerCase().includes(filter);
  return capture.content_type === 'text' && capture.content.toLowerCase().includes(filter);
}
