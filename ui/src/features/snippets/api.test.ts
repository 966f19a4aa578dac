// @vitest-environment node
// The snippets' data functions against the real SQL bridge.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { run, useBridgeDatabase } from '../../test/bridgeDatabase';
import { createSnippet, deleteSnippet, getSnippets, updateSnippet } from './api';

vi.mock('../../lib/ipc', async () => (await import('../../test/sqlDriver')).driverIpc);

describe('snippet data against the real SQL bridge', () => {
  useBridgeDatabase();
  beforeEach(async () => {
    await run('DELETE FROM snippets');
  });

  describe('snippets', () => {
    it.each([
      ['an empty category', ''],
      ['no category', undefined],
    ])('stores %s as NULL', async (_, category) => {
      await createSnippet('t', 'c', category);
      const [row] = await getSnippets();
      expect(row!.category).toBeNull();
    });

    it('stores title and content exactly and lists the latest change first', async () => {
      await createSnippet('  first  ', 'one', 'Code');
      await createSnippet('second', 'two');
      await run("UPDATE snippets SET updated_at = datetime('2020-01-01', '+' || id || ' seconds')");
      const first = (await getSnippets()).find((s) => s.content === 'one')!;
      expect(first).toMatchObject({ title: '  first  ', category: 'Code' });

      await updateSnippet(first.id, 'first!', 'uno', '');

      const listed = await getSnippets();
      expect(listed.map((s) => s.title)).toEqual(['first!', 'second']);
      expect(listed[0]).toMatchObject({ content: 'uno', category: null });
    });

    it('searches title and content with LIKE', async () => {
      await createSnippet('Address', 'Main street 1');
      await createSnippet('Mail', 'me@example.com');
      expect((await getSnippets('main')).map((s) => s.title)).toEqual(['Address']);
      expect((await getSnippets('MAIL')).map((s) => s.title)).toEqual(['Mail']);
      expect(await getSnippets('   ')).toHaveLength(2);
    });

    it('deleting a snippet twice succeeds both times', async () => {
      await createSnippet('t', 'c');
      const [row] = await getSnippets();
      await deleteSnippet(row!.id);
      await expect(deleteSnippet(row!.id)).resolves.toBeUndefined();
      expect(await getSnippets()).toEqual([]);
    });
  });
});
