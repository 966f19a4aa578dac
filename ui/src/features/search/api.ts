// What the preview card needs of a search: where the query matches the
// entry's whole text, and an image's text as read by the core.
import { getDatabase } from '../../lib/database';
import { parseMarks, type MarkRange } from './Highlighted';

export interface MatchDetails {
  /** The matches in a text entry's content; empty for an image or no query. */
  marks: MarkRange[];
  /** The text read from an image; null for a text entry or while unread. */
  imageText: string | null;
  imageMarks: MarkRange[];
}

const NO_DETAILS: MatchDetails = { marks: [], imageText: null, imageMarks: [] };

export async function getMatchDetails(entryId: number, query: string): Promise<MatchDetails> {
  const db = await getDatabase();
  const rows = await db.select<{ marks: string | null; image_text: string | null; image_marks: string | null }>(
    `SELECT CASE WHEN h.content_type = 'text' THEN search_marks(h.content, $2) END AS marks,
            t.text AS image_text, search_marks(t.text, $2) AS image_marks
     FROM clipboard_history AS h LEFT JOIN image_text AS t ON t.entry_id = h.id WHERE h.id = $1`,
    [entryId, query.trim() === '' ? null : query],
  );
  const row = rows[0];
  if (!row) return NO_DETAILS;
  return { marks: parseMarks(row.marks), imageText: row.image_text, imageMarks: parseMarks(row.image_marks) };
}

/** The setting "Find text in images" ('true' unless turned off). */
export const FIND_TEXT_IN_IMAGES_KEY = 'find_text_in_images';
