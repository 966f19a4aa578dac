// The page's client for the core's SQL bridge, and the one database handle
// the page keeps for its whole life.
import { invoke } from './ipc';

export const DATABASE_URL = 'sqlite:orvane.db';

/**
 * A capture's content that the core still holds from its clipboard-changed
 * event: the bridge binds the bytes it holds, so the content does not cross
 * back. Answered with HELD_CAPTURE_MISSING when the core no longer holds it.
 */
export interface HeldCapture {
  held_capture: string;
}
export const HELD_CAPTURE_MISSING = 'capture is not held';

export type SqlValue = string | number | null | HeldCapture;

function isHeldCapture(value: unknown): value is HeldCapture {
  return typeof value === 'object' && value !== null && typeof (value as HeldCapture).held_capture === 'string';
}

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

// The bridge binds JSON values; undefined and NaN have no JSON form, and the
// bridge must see them as null rather than as a malformed array.
function toBindable(values: readonly unknown[]): SqlValue[] {
  return values.map((value) => {
    if (typeof value === 'string') return value;
    if (typeof value === 'number') return Number.isFinite(value) ? value : null;
    if (typeof value === 'boolean') return value ? 1 : 0;
    if (isHeldCapture(value)) return { held_capture: value.held_capture };
    return null;
  });
}

export class DatabaseClient {
  private constructor(readonly db: string) {}

  /** Opens the database (creating it and applying migrations when needed). */
  static async load(url: string): Promise<DatabaseClient> {
    const db = await invoke<string>('plugin:sql|load', { db: url });
    return new DatabaseClient(db);
  }

  async execute(query: string, values: readonly unknown[] = []): Promise<ExecuteResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>('plugin:sql|execute', {
      db: this.db,
      query,
      values: toBindable(values),
    });
    return { rowsAffected, lastInsertId };
  }

  /** What the bridge knows about the open database. */
  status(): Promise<{ read_only: string | null }> {
    return invoke<{ read_only: string | null }>('plugin:sql|status', { db: this.db });
  }

  select<Row>(query: string, values: readonly unknown[] = []): Promise<Row[]> {
    return invoke<Row[]>('plugin:sql|select', { db: this.db, query, values: toBindable(values) });
  }
}

// Holds the pending load rather than its result, so that calls made before
// the first load has finished share it instead of each opening the file.
let cachedHandle: Promise<DatabaseClient> | null = null;

export function getDatabase(): Promise<DatabaseClient> {
  if (!cachedHandle) {
    const pending = DatabaseClient.load(DATABASE_URL);
    cachedHandle = pending;
    // A failed load must not stick: the next data call tries again.
    pending.catch(() => {
      if (cachedHandle === pending) cachedHandle = null;
    });
  }
  return cachedHandle;
}
