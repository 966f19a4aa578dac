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
      'SELECT * FROM snippets WHERE title LIKE $1 OR content LIKE $1 ORDER BY updated_at DESC',
      ['%' + query + '%'],
    );
  }
  return db.select<Snippet>('SELECT * FROM snippets ORDER BY updated_at DESC');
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
