// What the data-layer tests share: the real SQL bridge (the driver binary)
// behind the page's database client, for the length of one test file, and
// raw statements to set up or read back rows around the function under test.
import { afterAll, beforeAll } from 'vitest';
import { getDatabase } from '../lib/database';
import { startDriver, type SqlDriver } from './sqlDriver';

/** Starts the driver before the file's tests and stops it after them. */
export function useBridgeDatabase(): void {
  let driver: SqlDriver;
  beforeAll(() => {
    driver = startDriver();
  });
  afterAll(async () => {
    await driver.stop();
  });
}

export async function sql<Row>(query: string, values: unknown[] = []): Promise<Row[]> {
  return (await getDatabase()).select<Row>(query, values);
}

export async function run(query: string, values: unknown[] = []): Promise<void> {
  await (await getDatabase()).execute(query, values);
}

/** Writes a setting without going through the settings feature. */
export async function storeSetting(key: string, value: string): Promise<void> {
  await run('INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)', [key, value]);
}
