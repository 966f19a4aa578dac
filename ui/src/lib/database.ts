// The page's client for the core's SQL bridge, and the one database handle
// the page keeps for its whole life.
import { invoke } from './ipc';

export const DATABASE_URL = 'sqlite:orvane.db';

export type SqlValue = string | number | null;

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
