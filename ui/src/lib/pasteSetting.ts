// The "Paste after choosing" setting, read when an entry is chosen. On unless
// stored as 'false': a database made before the setting existed has no row.
import { getDatabase } from './database';

export const PASTE_AFTER_CHOOSING = 'paste_after_choosing';

export async function pasteAfterChoosing(): Promise<boolean> {
  const db = await getDatabase();
  const rows = await db.select<{ value: string }>('SELECT value FROM settings WHERE key = $1', [PASTE_AFTER_CHOOSING]);
  return rows[0]?.value !== 'false';
}
