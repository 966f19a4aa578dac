// @vitest-environment node
import { beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn();
vi.mock('./ipc', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

// Each test gets a fresh module, so the cached handle starts empty.
async function freshDatabaseModule() {
  vi.resetModules();
  return import('./database');
}

beforeEach(() => {
  invoke.mockReset();
});

describe('getDatabase', () => {
  it('shares one load between calls made before it has finished', async () => {
    let finishLoad: (db: string) => void = () => undefined;
    invoke.mockImplementation(() => new Promise((r) => (finishLoad = r)));
    const { getDatabase } = await freshDatabaseModule();

    const first = getDatabase();
    const second = getDatabase();
    finishLoad('sqlite:orvane.db');

    expect(await first).toBe(await second);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('plugin:sql|load', { db: 'sqlite:orvane.db' });
  });

  it('tries the load again after a failed one', async () => {
    invoke.mockRejectedValueOnce('migration refused').mockResolvedValueOnce('sqlite:orvane.db');
    const { getDatabase } = await freshDatabaseModule();

    await expect(getDatabase()).rejects.toBe('migration refused');
    await expect(getDatabase()).resolves.toMatchObject({ db: 'sqlite:orvane.db' });
    expect(invoke).toHaveBeenCalledTimes(2);
  });
});

describe('DatabaseClient', () => {
  it('sends the database name, the query and bindable values', async () => {
    invoke.mockResolvedValueOnce('sqlite:orvane.db').mockResolvedValueOnce([3, 17]);
    const { getDatabase } = await freshDatabaseModule();
    const db = await getDatabase();

    const result = await db.execute('DELETE FROM t WHERE a = $1 AND b = $2 AND c = $3', [undefined, Number.NaN, 'x']);

    expect(result).toEqual({ rowsAffected: 3, lastInsertId: 17 });
    expect(invoke).toHaveBeenLastCalledWith('plugin:sql|execute', {
      db: 'sqlite:orvane.db',
      query: 'DELETE FROM t WHERE a = $1 AND b = $2 AND c = $3',
      values: [null, null, 'x'],
    });
  });

  it('sends an empty value list when the caller gives none', async () => {
    invoke.mockResolvedValueOnce('sqlite:orvane.db').mockResolvedValueOnce([]);
    const { getDatabase } = await freshDatabaseModule();
    await (await getDatabase()).select('SELECT 1');
    expect(invoke).toHaveBeenLastCalledWith('plugin:sql|select', { db: 'sqlite:orvane.db', query: 'SELECT 1', values: [] });
  });
});
