// An in-memory stand-in for the data layer, for unit tests of the views.
// It keeps the same ordering rules as the SQL (pinned first, newest first)
// but none of its fine print; the real SQL is tested against the bridge.
import { vi } from 'vitest';
import type { ClipboardEntry, Snippet } from '../lib/types';

let clock = 0;
function stamp(): string {
  clock += 1;
  return new Date(Date.UTC(2024, 0, 1, 0, 0, clock)).toISOString().replace('T', ' ').slice(0, 19);
}

export const fakeDb = {
  history: [] as ClipboardEntry[],
  snippets: [] as Snippet[],
  settings: new Map<string, string>(),
  nextId: 1,
  readOnlyReason: null as string | null,
  reset() {
    this.readOnlyReason = null;
    this.history = [];
    this.snippets = [];
    this.settings = new Map([['history_limit', '500']]);
    this.nextId = 1;
    for (const fn of [...Object.values(history), ...Object.values(snippets), ...Object.values(settings), ...Object.values(commands)]) {
      fn.mockClear();
    }
  },
  addEntry(fields: Partial<ClipboardEntry> = {}): ClipboardEntry {
    const id = this.nextId++;
    const row: ClipboardEntry = {
      id,
      content: `text ${id}`,
      content_type: 'text',
      preview: null,
      content_hash: `hash-${id}`,
      is_pinned: 0,
      created_at: stamp(),
      ...fields,
    };
    this.history.push(row);
    return row;
  },
  addSnippet(fields: Partial<Snippet> = {}): Snippet {
    const id = this.nextId++;
    const at = stamp();
    const row: Snippet = { id, title: `title ${id}`, content: `content ${id}`, category: null, created_at: at, updated_at: at, ...fields };
    this.snippets.push(row);
    return row;
  },
};

const byNewest = (a: { created_at: string }, b: { created_at: string }) => b.created_at.localeCompare(a.created_at);
const matches = (text: string, query: string) => text.toLowerCase().includes(query.toLowerCase());

export const history = {
  getClipboardHistory: vi.fn(async (query = '', limit = 100, offset = 0): Promise<ClipboardEntry[]> => {
    const rows = fakeDb.history
      .filter((e) => query.trim() === '' || (e.content_type === 'text' && matches(e.content, query)))
      .sort((a, b) => Number(b.is_pinned) - Number(a.is_pinned) || byNewest(a, b));
    return rows.slice(offset, offset + limit).map((r) => ({ ...r }));
  }),
  // As the real one: image rows and texts with a preview come without their
  // content, which readFullContent reads back.
  getClipboardListing: vi.fn(async (query = '', limit = 100, _kind = 'all', offset = 0): Promise<ClipboardEntry[]> => {
    const rows = await history.getClipboardHistory(query, limit, offset);
    return rows.map((r) =>
      r.content_type === 'image' || r.preview !== null ? { ...r, content: '', content_omitted: 1 } : r,
    );
  }),
  getHistoryReadOnlyReason: vi.fn(async (): Promise<string | null> => fakeDb.readOnlyReason),
  noteAnnouncedCapture: vi.fn((_hash: string, _content: string) => undefined),
  readFullContent: vi.fn(async (entry: ClipboardEntry): Promise<string> => {
    if (!entry.content_omitted) return entry.content;
    const row = fakeDb.history.find((e) => e.id === entry.id);
    if (!row) throw 'The entry is no longer in the history';
    return row.content;
  }),
  upsertClipboardEntry: vi.fn(async (content: string, contentType: string, preview: string | null, hash: string) => {
    const found = fakeDb.history.find((e) => e.content_hash === hash);
    if (found) {
      Object.assign(found, { content, preview, created_at: stamp() });
      return { ...found, content_type: contentType, created_at: new Date().toISOString() };
    }
    const row = fakeDb.addEntry({ content, content_type: contentType, preview, content_hash: hash });
    return { ...row, is_pinned: false, created_at: new Date().toISOString() };
  }),
  trimHistory: vi.fn(async () => undefined),
  rowsTheNextTrimTakes: vi.fn(async (): Promise<number[]> => []),
  deleteClipboardEntry: vi.fn(async (id: number) => {
    fakeDb.history = fakeDb.history.filter((e) => e.id !== id);
  }),
  readStoredEntry: vi.fn(async (id: number) => {
    const row = fakeDb.history.find((e) => e.id === id);
    return row ? { ...row, is_pinned: Number(row.is_pinned) } : null;
  }),
  restoreClipboardEntry: vi.fn(async (row: ClipboardEntry) => {
    if (fakeDb.history.some((e) => e.id === row.id || e.content_hash === row.content_hash)) return false;
    fakeDb.history.push({ ...row });
    return true;
  }),
  toggleClipboardPin: vi.fn(async (id: number) => {
    for (const e of fakeDb.history) if (e.id === id) e.is_pinned = e.is_pinned ? 0 : 1;
  }),
  clearUnpinnedHistory: vi.fn(async () => {
    fakeDb.history = fakeDb.history.filter((e) => e.is_pinned);
  }),
};

export const snippets = {
  getSnippets: vi.fn(async (query = ''): Promise<Snippet[]> =>
    fakeDb.snippets
      .filter((s) => query.trim() === '' || matches(s.title, query) || matches(s.content, query))
      .sort((a, b) => b.updated_at.localeCompare(a.updated_at))
      .map((s) => ({ ...s })),
  ),
  createSnippet: vi.fn(async (title: string, content: string, category?: string | null) => {
    fakeDb.addSnippet({ title, content, category: category || null });
  }),
  updateSnippet: vi.fn(async (id: number, title: string, content: string, category?: string | null) => {
    for (const s of fakeDb.snippets) if (s.id === id) Object.assign(s, { title, content, category: category || null, updated_at: stamp() });
  }),
  deleteSnippet: vi.fn(async (id: number) => {
    fakeDb.snippets = fakeDb.snippets.filter((s) => s.id !== id);
  }),
  readSnippet: vi.fn(async (id: number) => {
    const row = fakeDb.snippets.find((s) => s.id === id);
    return row ? { ...row } : null;
  }),
  restoreSnippet: vi.fn(async (row: Snippet) => {
    if (fakeDb.snippets.some((s) => s.id === row.id)) return false;
    fakeDb.snippets.push({ ...row });
    return true;
  }),
};

export const settings = {
  getSetting: vi.fn(async (key: string) => fakeDb.settings.get(key) ?? null),
  setSetting: vi.fn(async (key: string, value: string) => {
    fakeDb.settings.set(key, value);
  }),
};

export const pasteSetting = {
  PASTE_AFTER_CHOOSING: 'paste_after_choosing',
  pasteAfterChoosing: async () => fakeDb.settings.get('paste_after_choosing') !== 'false',
};

export const stackSeparator = {
  PASTE_STACK_SEPARATOR: 'paste_stack_separator',
  DEFAULT_STACK_SEPARATOR: '\n',
  stackSeparator: async () => fakeDb.settings.get('paste_stack_separator') ?? '\n',
};

export const commands = {
  copyText: vi.fn(async (_text: string) => undefined),
  copyImage: vi.fn(async (_content: string, _width: number, _height: number) => undefined),
  hidePanel: vi.fn(async () => undefined),
  pasteIntoPreviousWindow: vi.fn(async () => undefined),
};

fakeDb.reset();
