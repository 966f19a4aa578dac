// @vitest-environment node
// The history's rules as one table of cases (tests/history/rules_cases.json)
// that the core's history module runs too: the page's upsert and trim
// against the real SQL bridge, case by case.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { run, sql, useBridgeDatabase } from '../../test/bridgeDatabase';
import { upsertClipboardEntry } from './api';

vi.mock('../../lib/ipc', async () => (await import('../../test/sqlDriver')).driverIpc);

interface SeededRow {
  content: string;
  hash: string;
  pinned?: boolean;
  created_at: string;
}

interface RuleCase {
  name: string;
  limit: string | null;
  rows: SeededRow[];
  store: { content: string; hash: string };
  listing: string[];
  keeps_id_of?: string;
  page_refuses_the_trim?: boolean;
}

const table = JSON.parse(readFileSync(resolve(__dirname, '../../../../tests/history/rules_cases.json'), 'utf8')) as {
  cases: RuleCase[];
};

describe('the history rules shared with the core', () => {
  useBridgeDatabase();
  beforeEach(async () => {
    await run('DELETE FROM clipboard_history');
    await run("DELETE FROM settings WHERE key = 'history_limit'");
  });

  it.each(table.cases.map((one) => [one.name, one] as const))('%s', async (_, one) => {
    if (one.limit !== null) await run("INSERT INTO settings (key, value) VALUES ('history_limit', $1)", [one.limit]);
    for (const row of one.rows) {
      await run(
        "INSERT INTO clipboard_history (content, content_type, content_hash, is_pinned, created_at) VALUES ($1, 'text', $2, $3, $4)",
        [row.content, row.hash, row.pinned ? 1 : 0, row.created_at],
      );
    }
    const kept = one.keeps_id_of
      ? (await sql<{ id: number }>('SELECT id FROM clipboard_history WHERE content = $1', [one.keeps_id_of]))[0]!.id
      : undefined;

    const storing = upsertClipboardEntry(one.store.content, 'text', null, one.store.hash);
    // The page's trim sends a limit that is no number as null, which the
    // database refuses: the capture stays, and the upsert says so.
    if (one.page_refuses_the_trim) await expect(storing).rejects.toBeDefined();
    else if (kept !== undefined) expect((await storing).id).toBe(kept);
    else await storing;

    const listing = await sql<{ shown: string }>(
      "SELECT CASE WHEN is_pinned THEN '*' ELSE '' END || content AS shown FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC, id DESC",
    );
    expect(listing.map((row) => row.shown)).toEqual(one.listing);
  });
});
