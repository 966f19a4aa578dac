// What goes between two stacked entries when the stack is pasted: the
// setting `paste_stack_separator` holds the text itself. A newline unless
// set: a database made before the setting existed has no row. The choices
// offered are a newline, a space, a tab, nothing, or a text of the user's.
import { getDatabase } from './database';

export const PASTE_STACK_SEPARATOR = 'paste_stack_separator';
export const DEFAULT_STACK_SEPARATOR = '\n';

export async function stackSeparator(): Promise<string> {
  const db = await getDatabase();
  const rows = await db.select<{ value: string }>('SELECT value FROM settings WHERE key = $1', [PASTE_STACK_SEPARATOR]);
  return rows[0]?.value ?? DEFAULT_STACK_SEPARATOR;
}
