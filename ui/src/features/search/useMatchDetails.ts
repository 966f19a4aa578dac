import { useEffect, useState } from 'react';
import { detach } from '../../lib/flow';
import type { ClipboardEntry } from '../../lib/types';
import { getMatchDetails, type MatchDetails } from './api';

/** The card's matches and image text for an entry; null until read. */
export function useMatchDetails(entry: ClipboardEntry, query: string): MatchDetails | null {
  const [read, setRead] = useState<{ entry: ClipboardEntry; query: string; details: MatchDetails } | null>(null);
  const wanted = entry.content_type === 'image' || query.trim() !== '';
  useEffect(() => {
    if (!wanted) return;
    let current = true;
    detach(
      getMatchDetails(entry.id, query).then((details) => {
        if (current) setRead({ entry, query, details });
      }),
    );
    return () => {
      current = false;
    };
  }, [entry, query, wanted]);
  return read && read.entry === entry && read.query === query ? read.details : null;
}
