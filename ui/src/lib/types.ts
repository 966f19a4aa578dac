// Records as the page holds them. Rows read back from SQLite carry 0/1 for
// is_pinned; records the page builds itself carry booleans. Both are only
// ever tested for truthiness.

// "files": a copy of files; its content is the URI list, its preview the names.
export type ContentType = 'text' | 'image' | 'files';

/** The history's filter by kind: Links are texts that are one URL. */
export type EntryKind = 'all' | 'text' | 'image' | 'link';

export interface ClipboardEntry {
  id: number;
  content: string;
  content_type: string;
  preview: string | null;
  content_hash: string;
  is_pinned: number | boolean;
  created_at: string;
  // Known only for images captured since the page loaded; never stored.
  width?: number;
  height?: number;
  // Set (1) on image rows of the history listing, which leaves the full
  // picture in the database: `content` is then empty, and readFullContent
  // fetches the picture when a copy, a save or the preview card needs it.
  content_omitted?: number | boolean;
  // Rows of a search: JSON {"text", "marks"} from the core's search_excerpt,
  // the part of the entry (or of an image's text) around its first match.
  match_excerpt?: string | null;
  // The application it was copied from, where the desktop tells.
  source_app?: string | null;
}

export interface Snippet {
  id: number;
  title: string;
  content: string;
  category: string | null;
  created_at: string;
  updated_at: string;
}

/** The payload of the core's clipboard-changed event. */
export interface CapturePayload {
  content: string;
  content_type: string;
  preview: string | null;
  content_hash: string;
  width?: number;
  height?: number;
  // What the owner offered beside the content, by target: the HTML of
  // formatted text, a copy of files' own bytes. Absent when nothing.
  formats?: Record<string, string>;
  source_app?: string;
  // Read from the primary selection ("primary"); `replaces` is the hash of
  // the entry this selection grows or shrinks, dropped as this one is stored.
  selection?: string;
  replaces?: string;
}
