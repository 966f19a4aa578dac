// Reads and writes of the snippets table.
import { getDatabase } from '../../lib/database';
import type { Snippet } from '../../lib/types';

// An empty or absent category is stored as NULL, never as ''.
function categoryOrNull(category?: string | null): string | null {
  return category ? category : null;
}

export async function getSnippets(query = ''): Promise<Snippet[]> {
  const db = await getDatabase();
  if (query.trim() !== '') {
    return db.select<Snippet>(
      // The history's search rule: % and _ are found as typed.
      'SELECT * FROM snippets WHERE contains_text(title, $1) OR contains_text(content, $1) ORDER BY updated_at DESC, id DESC',
      [query],
    );
  }
  return db.select<Snippet>('SELECT * FROM snippets ORDER BY updated_at DESC, id DESC');
}

export async function createSnippet(title: string, content: string, category?: string | null): Promise<void> {
  const db = await getDatabase();
  await db.execute('INSERT INTO snippets (title, content, category) VALUES ($1, $2, $3)', [
    title,
    content,
    categoryOrNull(category),
  ]);
}

export async function updateSnippet(
  id: number,
  title: string,
  content: string,
  category?: string | null,
): Promise<void> {
  const db = await getDatabase();
  await db.execute(
    'UPDATE snippets SET title = $1, content = $2, category = $3, updated_at = datetime(\'now\', \'localtime\') WHERE id = $4',
    [title, content, categoryOrNull(category), id],
  );
}

export async function deleteSnippet(id: number): Promise<void> {
  const db = await getDatabase();
  await db.execute('DELETE FROM snippets WHERE id = $1', [id]);
}

export async function readSnippet(id: number): Promise<Snippet | null> {
  const db = await getDatabase();
  const rows = await db.select<Snippet>('SELECT id, title, content, category, created_at, updated_at FROM snippets WHERE id = $1', [id]);
  return rows[0] ?? null;
}

/** Puts a deleted snippet back as it was; false when its id is taken again. */
export async function restoreSnippet(row: Snippet): Promise<boolean> {
  const db = await getDatabase();
  const again = await db.select<{ id: number }>('SELECT id FROM snippets WHERE id = $1', [row.id]);
  if (again.length > 0) return false;
  await db.execute(
    'INSERT INTO snippets (id, title, content, category, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6)',
    [row.id, row.title, row.content, row.category, row.created_at, row.updated_at],
  );
  return true;
}
