// The history search as SQL. The matching itself is the core's (search_rank
// and friends, registered on the bridge's connections), so the panel and
// `orvane list --query` find the same entries in the same order; the
// statement's shape is the one src/search/history_search.cpp builds.

/** A text entry's content; an image's text once the core has read it. */
export const SEARCHED_TEXT =
  "CASE WHEN content_type = 'text' THEN content ELSE (SELECT text FROM image_text WHERE image_text.entry_id = clipboard_history.id) END";

/**
 * A search of clipboard_history returning `columns` (of clipboard_history,
 * with match_rank available too): matching rows by group (1 the whole
 * query, 2 every word, 3 with typos), then pinned first, then newest first.
 * The inner query ranks every row once (LIMIT -1 keeps SQLite from copying
 * the rank's expression into both WHERE and ORDER BY), newest id first so
 * that the first 200 found mostly stay (SQLite then drops each later match
 * with one comparison instead of inserting it), and keeps only ids;
 * the columns (an excerpt, say) are made for the rows within the limit only.
 */
export function searchStatement(columns: string, queryParameter: string, limitClause: string, extraCondition = ''): string {
  const where = extraCondition === '' ? '' : ` WHERE ${extraCondition}`;
  const ranked = `SELECT id AS found_id, is_pinned AS found_pinned, created_at AS found_at, search_rank(${SEARCHED_TEXT}, ${queryParameter}) AS match_rank FROM clipboard_history${where} ORDER BY id DESC LIMIT -1`;
  const found = `SELECT found_id, match_rank FROM (${ranked}) WHERE match_rank > 0 ORDER BY match_rank, found_pinned DESC, found_at DESC, found_id DESC LIMIT ${limitClause}`;
  return (
    `SELECT ${columns} FROM (${found}) AS found JOIN clipboard_history ON clipboard_history.id = found.found_id` +
    ' ORDER BY found.match_rank, is_pinned DESC, created_at DESC, id DESC'
  );
}

/** JSON {"text", "marks"}: the part of the searched text around its first match. */
export function searchExcerpt(queryParameter: string): string {
  return `search_excerpt(${SEARCHED_TEXT}, ${queryParameter})`;
}
