// Development only (served by `npx vite` at /dev.html, never built): answers
// the page's commands in the browser as the core would, with sample data in
// memory, so the panel can be looked at without the application.

interface Row {
  [column: string]: string | number | null;
}

const now = () => new Date().toISOString().replace('T', ' ').slice(0, 19);
let nextId = 1;
const history: Row[] = [];
const snippets: Row[] = [];
const settings = new Map<string, string>([
  ['history_limit', '500'],
  ['global_shortcut', 'CmdOrCtrl+Shift+V'],
  ['launch_at_login', 'false'],
]);

export function addHistory(content: string, fields: Partial<Row> = {}, minutesAgo = 0): void {
  const at = new Date(Date.now() - minutesAgo * 60_000).toISOString().replace('T', ' ').slice(0, 19);
  history.push({
    id: nextId++,
    content,
    content_type: 'text',
    preview: content.length > 200 ? content.slice(0, 200) : null,
    content_hash: `h${nextId}`,
    is_pinned: 0,
    created_at: at,
    ...fields,
  });
}

export function addSnippet(title: string, content: string, category: string | null, minutesAgo = 0): void {
  const at = new Date(Date.now() - minutesAgo * 60_000).toISOString().replace('T', ' ').slice(0, 19);
  snippets.push({ id: nextId++, title, content, category, created_at: at, updated_at: at });
}

// The bridge's contains_text: ASCII letters fold, everything else as typed.
const asciiLower = (text: string) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
const contains = (text: unknown, needle: unknown) => asciiLower(String(text)).includes(asciiLower(String(needle)));
const newestFirst = (key: string) => (a: Row, b: Row) =>
  String(b[key]).localeCompare(String(a[key])) || Number(b.id) - Number(a.id);
const pinnedThenNewest = (a: Row, b: Row) => Number(b.is_pinned) - Number(a.is_pinned) || newestFirst('created_at')(a, b);
// A listing row: a long text or an image comes without its content.
const listed = (r: Row) => {
  const omitted = r.content_type !== 'text' || r.preview !== null;
  return { ...r, content: omitted ? '' : (r.content ?? null), content_omitted: omitted ? 1 : 0 };
};

function select(query: string, v: unknown[]): Row[] {
  const searched = () => history.filter((r) => r.content_type === 'text' && contains(r.content, v[0])).sort(pinnedThenNewest);
  if (query.startsWith("SELECT * FROM clipboard_history WHERE content_type = 'text'")) {
    return searched().slice(Number(v[2]), Number(v[2]) + Number(v[1]));
  }
  if (query.startsWith('SELECT * FROM clipboard_history ORDER BY')) {
    return [...history].sort(pinnedThenNewest).slice(Number(v[1]), Number(v[1]) + Number(v[0]));
  }
  if (query.startsWith("SELECT id, CASE WHEN content_type = 'text'")) {
    if (query.includes('contains_text')) return searched().slice(0, Number(v[1])).map(listed);
    return [...history].sort(pinnedThenNewest).slice(0, Number(v[0])).map(listed);
  }
  if (query.startsWith('SELECT content FROM clipboard_history WHERE id')) {
    return history.filter((r) => r.id === v[0]).map((r) => ({ content: r.content ?? null }));
  }
  if (query.startsWith('SELECT id, is_pinned FROM clipboard_history')) {
    return history.filter((r) => r.content_hash === v[0]).slice(0, 1);
  }
  if (query.startsWith('SELECT value FROM settings')) {
    const key = query.includes("'history_limit'") ? 'history_limit' : String(v[0]);
    return settings.has(key) ? [{ value: settings.get(key)! }] : [];
  }
  if (query.startsWith('SELECT * FROM snippets WHERE')) {
    return snippets.filter((s) => contains(s.title, v[0]) || contains(s.content, v[0])).sort(newestFirst('updated_at'));
  }
  if (query.startsWith('SELECT * FROM snippets')) return [...snippets].sort(newestFirst('updated_at'));
  throw new Error(`fake core: unknown select ${query}`);
}

function execute(query: string, v: unknown[]): [number, number] {
  const byId = (rows: Row[], id: unknown) => rows.find((r) => r.id === id);
  if (query.startsWith('UPDATE clipboard_history SET content')) {
    Object.assign(byId(history, v[2]) ?? {}, { content: v[0], preview: v[1], created_at: now() });
  } else if (query.startsWith('INSERT INTO clipboard_history')) {
    history.push({ id: nextId, content: String(v[0]), content_type: String(v[1]), preview: v[2] as string | null, content_hash: String(v[3]), is_pinned: 0, created_at: now() });
    return [1, nextId++];
  } else if (query.startsWith('DELETE FROM clipboard_history WHERE id')) {
    history.splice(history.findIndex((r) => r.id === v[0]) >>> 0, 1);
  } else if (query.startsWith('UPDATE clipboard_history SET is_pinned')) {
    const row = byId(history, v[0]);
    if (row) row.is_pinned = row.is_pinned === 1 ? 0 : 1;
  } else if (query === 'DELETE FROM clipboard_history WHERE is_pinned = 0') {
    for (let i = history.length - 1; i >= 0; i -= 1) if (history[i]!.is_pinned === 0) history.splice(i, 1);
  } else if (query.startsWith('INSERT INTO snippets')) {
    snippets.push({ id: nextId++, title: String(v[0]), content: String(v[1]), category: (v[2] as string | null) ?? null, created_at: now(), updated_at: now() });
  } else if (query.startsWith('UPDATE snippets')) {
    Object.assign(byId(snippets, v[3]) ?? {}, { title: v[0], content: v[1], category: v[2], updated_at: now() });
  } else if (query.startsWith('DELETE FROM snippets')) {
    snippets.splice(snippets.findIndex((r) => r.id === v[0]) >>> 0, 1);
  } else if (query.startsWith('INSERT OR REPLACE INTO settings')) {
    settings.set(String(v[0]), String(v[1]));
  } else if (!query.startsWith('DELETE FROM clipboard_history WHERE is_pinned = 0 AND')) {
    throw new Error(`fake core: unknown statement ${query}`);
  }
  return [1, 0];
}

// Sync as a fresh machine sees it: off until set up; no Syncthing runs here.
const sync = { folder: '', name: 'this browser', passphrase: '' };

function syncAnswer(cmd: string, args: Record<string, unknown>): unknown {
  if (cmd === 'setup_sync') {
    if (sync.passphrase && args.passphrase !== sync.passphrase) {
      return { ok: false, error: 'wrong passphrase: the folder is set up with another one' };
    }
    Object.assign(sync, { folder: String(args.folder), name: String(args.name), passphrase: String(args.passphrase) });
    return { ok: true };
  }
  if (cmd === 'get_sync_status') {
    return {
      folder: sync.folder,
      device: { id: 'fake-device', name: sync.name },
      devices: sync.folder ? [{ id: 'fake-laptop', name: 'laptop', last_activity: new Date().toISOString(), applied_through: 3 }] : [],
      last_error: null,
      key_store: 'file',
    };
  }
  throw 'Syncthing is not running (the fake core has none)';
}

async function answer(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  if (/sync/.test(cmd)) return syncAnswer(cmd, args);
  const values = (args.values as unknown[] | undefined) ?? [];
  switch (cmd) {
    case 'plugin:sql|load':
      return args.db;
    case 'plugin:sql|select':
      return select(String(args.query), values);
    case 'plugin:sql|execute':
      // No capture is held here: the page then sends the content itself.
      if (values.some((value) => typeof value === 'object' && value !== null)) throw 'capture is not held';
      return execute(String(args.query), values);
    case 'plugin:sql|status':
      return { read_only: null };
    case 'hide_window':
      console.info('[fake core] hide_window');
      return null;
    default:
      return null;
  }
}

export function installFakeCore(): void {
  window.webkit = {
    messageHandlers: {
      orvane: {
        postMessage: ({ cmd, args }) =>
          answer(cmd, args).catch((failure: unknown) => {
            throw new Error(String(failure));
          }),
      },
    },
  };
}
