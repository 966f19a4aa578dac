// Small record builders for tests.
import type { ClipboardEntry, Snippet } from '../lib/types';

export function entry(id: number, fields: Partial<ClipboardEntry> = {}): ClipboardEntry {
  return {
    id,
    content: `text ${id}`,
    content_type: 'text',
    preview: null,
    content_hash: `hash-${id}`,
    is_pinned: 0,
    created_at: '2024-05-01 10:00:00',
    ...fields,
  };
}

export function snippet(id: number, fields: Partial<Snippet> = {}): Snippet {
  return {
    id,
    title: `title ${id}`,
    content: `content ${id}`,
    category: null,
    created_at: '2024-05-01 10:00:00',
    updated_at: '2024-05-01 10:00:00',
    ...fields,
  };
}
