// The history search as SQL. The matching itself is the core's (search_rank
// and friends, registered on the bridge's connections), so the panel and
// `orvane list --query` find the same entries in the same order; this text
// is the same as src/search/history_search.h builds.

/** A text entry's content; an image's text once the core has read it. */
export const SEARCHED_TEXT =
  "CASE WHEN content_type = 'text' THEN content ELSE (SELECT text FROM image_text WHERE image_text.entry_id = clipboard_history.id) END";

/** The match group: 0 none, 1 the whole query, 2 every word, 3 with typos. */
export function searchRank(queryParameter: string): string {
  return `search_rank(${SEARCHED_TEXT}, ${queryParameter})`;
}

/** Matching rows, by group, then pinned first, then newest first. */
export function searchWhereAndOrder(queryParameter: string, extraCondition = ''): string {
  const rank = searchRank(queryParameter);
  const extra = extraCondition === '' ? '' : ` AND ${extraCondition}`;
  return `WHERE ${rank} > 0${extra} ORDER BY ${rank}, is_pinned DESC, created_at DESC, id DESC`;
}

/** JSON {"text", "marks"}: the part of the searched text around its first match. */
export function searchExcerpt(queryParameter: string): string {
  return `search_excerpt(${SEARCHED_TEXT}, ${queryParameter})`;
}
