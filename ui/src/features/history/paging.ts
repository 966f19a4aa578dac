// Every entry in reach: the history view lists the first page at once and
// the next pages as the user comes near the end (scrolling or keys), or all
// of them for End. A page starts at the number of rows listed: a capture
// listed at the top moved the database's rows by one as well, and a deleted
// row moved them back, so the offset stays right; a row met twice (a capture
// re-sorted) is left out by its id.
import type { ClipboardEntry } from '../../lib/types';

export const HISTORY_PAGE_ROWS = 200;

export type PageReader = (offset: number, limit: number) => Promise<ClipboardEntry[]>;

export interface Paging {
  /** Reads the next page (or every page, `all`) and appends what is new; one read at a time. */
  extend(all: boolean): Promise<void>;
  /** The first page was (re)listed with `rows` rows: more may follow when it was full. */
  restart(rows: number): void;
}

export function createPaging(
  read: PageReader,
  listed: () => readonly ClipboardEntry[],
  append: (rows: ClipboardEntry[]) => void,
): Paging {
  // Nothing to extend until the first page of this search is listed.
  let exhausted = true;
  let generation = 0;
  let queue: Promise<unknown> = Promise.resolve();
  let pending: Promise<void> | null = null;

  async function readPages(all: boolean, mine: number): Promise<void> {
    do {
      const rows = await read(listed().length, HISTORY_PAGE_ROWS);
      if (mine !== generation) return;
      if (rows.length < HISTORY_PAGE_ROWS) exhausted = true;
      const known = new Set(listed().map((entry) => entry.id));
      const fresh = rows.filter((entry) => !known.has(entry.id));
      if (fresh.length > 0) append(fresh);
    } while (all && !exhausted);
  }

  return {
    extend(all) {
      if (exhausted) return Promise.resolve();
      // Coming near the end asks again on every render: one page at a time.
      if (!all && pending) return pending;
      const mine = generation;
      const next = queue.then(() => (mine === generation && !exhausted ? readPages(all, mine) : undefined));
      queue = next.catch(() => undefined);
      if (!all) {
        pending = next;
        void queue.then(() => {
          if (pending === next) pending = null;
        });
      }
      return next;
    },
    restart(rows) {
      generation += 1;
      pending = null;
      exhausted = rows < HISTORY_PAGE_ROWS;
    },
  };
}
