// The settings table: the page writes history_limit, global_shortcut and
// paste_after_choosing here; the desktop flags (capture_paused,
// launch_at_login) are written by the core and only read by the page.
import { getDatabase } from '../../lib/database';

export async function getSetting(key: string): Promise<string | null> {
  const db = await getDatabase();
  const rows = await db.select<{ value: string }>('SELECT value FROM settings WHERE key = $1', [key]);
  return rows[0]?.value ?? null;
}

export async function setSetting(key: string, value: string): Promise<void> {
  const db = await getDatabase();
  await db.execute('INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)', [key, value]);
}
