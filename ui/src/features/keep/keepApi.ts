// What the history keeps: the core stores these settings and applies them at
// once (the monitor's list of ignored applications, the selection, the
// hourly expiry); the page reads the stored rows and asks the core to change them.
import { getDatabase } from '../../lib/database';
import { invoke } from '../../lib/ipc';

export const KEEP_PERIODS = [
  { value: 'forever', label: 'Forever' },
  { value: '1', label: '1 day' },
  { value: '7', label: '7 days' },
  { value: '30', label: '30 days' },
  { value: '90', label: '90 days' },
] as const;

export type KeepPeriod = (typeof KEEP_PERIODS)[number]['value'];

async function stored(key: string): Promise<string | null> {
  const db = await getDatabase();
  const rows = await db.select<{ value: string }>('SELECT value FROM settings WHERE key = $1', [key]);
  return rows[0]?.value ?? null;
}

export async function readKeepPeriod(): Promise<KeepPeriod> {
  const value = await stored('keep_history_for');
  return KEEP_PERIODS.find((period) => period.value === value)?.value ?? 'forever';
}

export async function setKeepPeriod(period: KeepPeriod): Promise<void> {
  await invoke<null>('set_keep_history_for', { period });
}

export async function readKeepSelectedText(): Promise<boolean> {
  return (await stored('keep_selected_text')) === 'true';
}

export async function setKeepSelectedText(enabled: boolean): Promise<void> {
  await invoke<null>('set_keep_selected_text', { enabled });
}

/** The names stored; a row that is not a list of names reads as none. */
export async function readIgnoredApps(): Promise<string[]> {
  const value = await stored('ignored_apps');
  if (value === null) return [];
  try {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? parsed.filter((name): name is string => typeof name === 'string') : [];
  } catch {
    return [];
  }
}

export async function setIgnoredApps(apps: string[]): Promise<void> {
  await invoke<null>('set_ignored_apps', { apps });
}

/** Adds one name (not twice, letter case aside); answers the list now stored. */
export async function ignoreApp(name: string): Promise<string[]> {
  const apps = await readIgnoredApps();
  const trimmed = name.trim();
  if (trimmed === '' || apps.some((app) => app.toLowerCase() === trimmed.toLowerCase())) return apps;
  const next = [...apps, trimmed];
  await setIgnoredApps(next);
  return next;
}

// Texts the user copied (not merely selected) lately. Selecting a word and
// copying it with Ctrl+C makes one entry; a drag that then grows the
// selection must not take that copy away. Only the last few matter: a
// selection joins the one before only for a few seconds.
const copiedLately: string[] = [];
const COPIES_REMEMBERED = 16;

/** Notes a capture from the clipboard (not the selection) once it is stored. */
export function noteCopied(hash: string): void {
  copiedLately.push(hash);
  if (copiedLately.length > COPIES_REMEMBERED) copiedLately.shift();
}

/**
 * Drops the entry a growing or shrinking selection replaces: only while it
 * is unpinned, and never the entry being stored. Answers the id dropped.
 */
export async function dropReplacedSelection(replacedHash: string, newHash: string): Promise<number | null> {
  if (replacedHash === newHash || copiedLately.includes(replacedHash)) return null;
  const db = await getDatabase();
  const rows = await db.select<{ id: number }>(
    'SELECT id FROM clipboard_history WHERE content_hash = $1 AND is_pinned = 0 LIMIT 1',
    [replacedHash],
  );
  const row = rows[0];
  if (!row) return null;
  await db.execute('DELETE FROM clipboard_history WHERE id = $1', [row.id]);
  return row.id;
}

/** Records which application an entry came from (kept with the entry). */
export async function recordSourceApp(entryId: number, app: string): Promise<void> {
  const db = await getDatabase();
  await db.execute('INSERT OR REPLACE INTO entry_source (entry_id, app) VALUES ($1, $2)', [entryId, app]);
}
