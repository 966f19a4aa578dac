// The command line against a real database: without Orvane running, and
// with it running, where the open panel shows each change at once.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import {
  clipboardOf, deadline, panelMapState, solidPng, sqlSelect, startDesktop, startSession, waitFor,
} from './harness.mjs';
import { listed, runCli } from './cli.mjs';
import { historyRows } from './panel.mjs';

function sqlite(env, statement) {
  const child = spawn('sqlite3', [join(env.ORVANE_CONFIG_DIR, 'orvane.db'), statement], { stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  return deadline(new Promise((r) => child.on('close', () => r(out.trim()))), 10000, 'sqlite3');
}

async function add(env, text, args = []) {
  const run = await runCli(env, ['add', ...args], { input: text });
  assert.equal(run.code, 0, run.stderr);
  return Number(run.stdout.toString().trim());
}

describe('without Orvane running', () => {
  let desktop;
  let env;
  before(async () => {
    desktop = await startDesktop();
  });
  after(async () => desktop?.stop());
  // Each test its own history.
  const fresh = () => {
    env = { ...desktop.env, ORVANE_CONFIG_DIR: mkdtempSync(join(tmpdir(), 'orvane-cli-')) };
    return env;
  };

  test('add, list and get keep the text byte for byte and list it on one line', async () => {
    fresh();
    const cases = [
      ['plain', 'plain'],
      ['two\nlines\tand a tab', 'two\\nlines\\tand a tab'],
      ['back\\slash\r\n', 'back\\\\slash\\r\\n'],
      ['ünïcödé ✓', 'ünïcödé ✓'],
    ];
    const ids = [];
    for (const [text] of cases) ids.push(await add(env, text));
    assert.deepEqual(await listed(env), cases.map(([, shown], i) => [ids[i], shown]).reverse());
    for (const [i, [text]] of cases.entries()) {
      assert.equal((await runCli(env, ['get', String(ids[i])])).stdout.toString('utf8'), text);
    }
    // The same text again is the same entry, moved to the top.
    await sqlite(env, "UPDATE clipboard_history SET created_at = '2000-01-01 00:00:00'");
    assert.equal(await add(env, 'plain'), ids[0]);
    assert.equal((await listed(env))[0][0], ids[0]);
    assert.equal((await listed(env)).length, cases.length);
  });

  test('list searches, limits and speaks JSON', async () => {
    fresh();
    await add(env, 'alpha one\nbeta 100%\ngamma ALPHA\n', ['--lines']);
    assert.deepEqual((await listed(env, ['--query', 'alpha'])).map(([, t]) => t), ['gamma ALPHA', 'alpha one']);
    assert.deepEqual((await listed(env, ['--query', '0%'])).map(([, t]) => t), ['beta 100%']);
    assert.equal((await listed(env, ['--limit', '2'])).length, 2);
    const json = JSON.parse((await runCli(env, ['list', '--json', '--limit=1'])).stdout);
    assert.deepEqual(Object.keys(json[0]).sort(),
      ['content', 'content_hash', 'content_type', 'created_at', 'id', 'is_pinned', 'kind', 'preview', 'source_app']);
    assert.equal(json[0].kind, 'text');
    assert.equal(json[0].content, 'gamma ALPHA');
    // Added from standard input: no application to name.
    assert.equal(json[0].source_app, null);
    assert.match(json[0].content_hash, /^[0-9a-f]{64}$/);
  });

  test('a copy of files lists by its names and gets its URIs; a formatted text carries its HTML', async () => {
    fresh();
    const text = await add(env, 'bold words');
    const uris = 'file:///home/me/a%20b.txt\nfile:///home/me/c';
    await sqlite(env, `INSERT INTO clipboard_history (content, content_type, preview, content_hash)
      VALUES ('${uris}', 'files', 'a b.txt' || char(10) || 'c', 'files-hash');
      INSERT INTO entry_formats (entry_id, target, data) VALUES (${text}, 'text/html', '<b>bold</b> words')`);
    const files = Number(await sqlite(env, "SELECT id FROM clipboard_history WHERE content_type = 'files'"));
    assert.deepEqual(await listed(env), [[files, '[files] a b.txt, c'], [text, 'bold words']]);
    assert.equal((await runCli(env, ['get', String(files)])).stdout.toString('utf8'),
      'file:///home/me/a%20b.txt\nfile:///home/me/c\n');
    const json = JSON.parse((await runCli(env, ['list', '--json'])).stdout);
    assert.deepEqual(json.map((row) => [row.kind, row.html]), [['files', undefined], ['text', '<b>bold</b> words']]);
    assert.equal(json[0].content, uris);
  });

  test('an image goes in as PNG, lists with its size and comes out as PNG', async () => {
    fresh();
    const id = await add(env, solidPng(5, 3, [10, 200, 30]), ['--image']);
    assert.deepEqual(await listed(env), [[id, '[image 5×3]']]);
    const [row] = JSON.parse((await runCli(env, ['list', '--json'])).stdout);
    assert.equal(row.content, undefined);
    assert.deepEqual([row.width, row.height, row.content_type], [5, 3, 'image']);
    assert.ok(row.preview.length > 0, 'a thumbnail');
    const png = (await runCli(env, ['get', String(id)])).stdout;
    assert.deepEqual([...png.subarray(1, 4)], [...Buffer.from('PNG')]);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [5, 3]);
    const garbage = await runCli(env, ['add', '--image'], { input: 'not a png' });
    assert.equal(garbage.code, 1);
    assert.match(garbage.stderr, /^orvane: the input is not a PNG image/);
  });

  test('pin, unpin and delete; trimming keeps pinned entries', async () => {
    fresh();
    const [first] = [await add(env, 'first')];
    await add(env, 'second\nthird\n', ['--lines']);
    // Older than what comes next, which the trim keeps.
    await sqlite(env, "UPDATE clipboard_history SET created_at = '2000-01-01 00:00:00'");
    assert.equal((await runCli(env, ['pin', String(first)])).code, 0);
    assert.equal((await listed(env))[0][0], first);
    await sqlite(env, "UPDATE settings SET value = '1' WHERE key = 'history_limit'");
    await add(env, 'fourth');
    assert.deepEqual((await listed(env)).map(([, t]) => t), ['first', 'fourth']);
    assert.equal((await runCli(env, ['unpin', String(first)])).code, 0);
    assert.equal((await runCli(env, ['delete', String(first)])).code, 0);
    assert.deepEqual((await listed(env)).map(([, t]) => t), ['fourth']);
  });

  test('exit statuses and one-line errors', async () => {
    fresh();
    const id = await add(env, 'here');
    const cases = [
      [['get', '999'], 1, /^orvane: no entry with ID 999\n$/],
      [['delete', '999'], 1, /^orvane: no entry with ID 999\n$/],
      [['pin', 'abc'], 2, /'abc' is not an entry ID/],
      [['get'], 2, /get needs the ID of an entry/],
      [['list', '--limit', 'x'], 2, /--limit takes a whole number/],
      [['list', '--bogus'], 2, /unexpected argument '--bogus'/],
      [['help', 'nothing'], 2, /no command 'nothing'/],
      [['copy', String(id)], 3, /Orvane is not running/],
      [['toggle'], 3, /Orvane is not running/],
      [['get', String(id)], 0, /^$/],
      [['help', 'list'], 0, /^$/],
    ];
    for (const [args, code, stderr] of cases) {
      const run = await runCli(env, args);
      assert.equal(run.code, code, `orvane ${args.join(' ')}: ${run.stderr}`);
      assert.match(run.stderr, stderr, `orvane ${args.join(' ')}`);
    }
  });

  test('pause and resume are stored for the next start', async () => {
    fresh();
    assert.equal((await runCli(env, ['pause'])).code, 0);
    assert.equal(await sqlite(env, "SELECT value FROM settings WHERE key = 'capture_paused'"), 'true');
    assert.equal((await runCli(env, ['resume'])).code, 0);
    assert.equal(await sqlite(env, "SELECT value FROM settings WHERE key = 'capture_paused'"), 'false');
  });

  test('a reader that closes the pipe early ends the listing quietly', async () => {
    fresh();
    await add(env, Array.from({ length: 3000 }, (_, i) => `line ${i} ${'x'.repeat(150)}`).join('\n'), ['--lines']);
    await sqlite(env, "UPDATE settings SET value = '5000' WHERE key = 'history_limit'");
    const child = spawn('bash', ['-c', `set -o pipefail; "$0" list | head -n 1 >/dev/null`, process.env.ORVANE_BINARY ?? join(process.cwd(), '..', '..', 'build', 'orvane')], {
      env, stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    const code = await deadline(new Promise((r) => child.on('exit', r)), 15000, 'orvane list | head');
    assert.equal(stderr, '');
    assert.equal(code, 0);
  });
});

describe('with Orvane running', () => {
  let desktop;
  let session;
  let clipboard;
  before(async () => {
    desktop = await startDesktop();
    clipboard = clipboardOf(desktop);
    session = await startSession(desktop);
    await waitFor(async () => (await sqlSelect(session.driver, 'SELECT 1 AS one')).length === 1, {
      what: 'the page to open the database',
    });
  });
  after(async () => {
    await session?.stop();
    await clipboard?.stop();
    await desktop?.stop();
  });

  const panelText = () => session.driver.executeScript('return document.body.textContent');

  test('the panel shows what the command line adds, pins and deletes at once', async () => {
    const id = await add(desktop.env, 'written from a script');
    await waitFor(async () => (await panelText()).includes('written from a script'), { what: 'the panel to list it' });
    await add(desktop.env, 'written after it');
    await waitFor(async () => (await historyRows(session.driver))[0]?.label === 'written after it', {
      what: 'the newer entry on top',
    });
    assert.equal((await runCli(desktop.env, ['pin', String(id)])).code, 0);
    await waitFor(async () => {
      const [top] = await historyRows(session.driver);
      return top?.label === 'written from a script' && top.pinned;
    }, { what: 'the pinned entry on top, marked' });
    assert.equal((await runCli(desktop.env, ['delete', String(id)])).code, 0);
    await waitFor(async () => !(await panelText()).includes('written from a script'), { what: 'the panel to drop it' });
  });

  test('copy puts the entry on the clipboard and moves it to the top', async () => {
    const id = await add(desktop.env, 'copied by id');
    await add(desktop.env, 'added later');
    // Timestamps have whole seconds: make the order plain.
    await sqlite(desktop.env, "UPDATE clipboard_history SET created_at = '2000-01-01 00:00:00'");
    const run = await runCli(desktop.env, ['copy', String(id)]);
    assert.equal(run.code, 0, run.stderr);
    await waitFor(async () => (await clipboard.read()) === 'copied by id', { what: 'the clipboard to hold it' });
    await waitFor(async () => (await listed(desktop.env))[0]?.[0] === id, { what: 'the entry to move to the top' });
  });

  test('copy of a files entry offers both file-list targets, so a file manager pastes the files', async () => {
    await sqlite(desktop.env, `INSERT INTO clipboard_history (content, content_type, preview, content_hash)
      VALUES ('file:///tmp/x%20y' || char(10) || 'file:///tmp/z', 'files', 'x y' || char(10) || 'z', 'cli-files-hash')`);
    const id = Number(await sqlite(desktop.env, "SELECT id FROM clipboard_history WHERE content_hash = 'cli-files-hash'"));
    const run = await runCli(desktop.env, ['copy', String(id)]);
    assert.equal(run.code, 0, run.stderr);
    await waitFor(async () => (await clipboard.readBytes('text/uri-list').catch(() => '')).toString() === 'file:///tmp/x%20y\r\nfile:///tmp/z\r\n',
      { what: 'the URI list on the clipboard' });
    assert.equal((await clipboard.readBytes('x-special/gnome-copied-files')).toString(), 'copy\nfile:///tmp/x%20y\nfile:///tmp/z');
    assert.equal(await clipboard.read(), '/tmp/x y\n/tmp/z');
  });

  test('toggle shows the panel', async () => {
    assert.equal((await runCli(desktop.env, ['toggle'])).code, 0);
    await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
    assert.equal((await runCli(desktop.env, ['toggle'])).code, 0);
    await waitFor(async () => (await panelMapState(desktop)) !== 'IsViewable', { what: 'the panel to hide' });
  });

  test('pause stops capture in the running Orvane and resume starts it again', async () => {
    assert.equal((await runCli(desktop.env, ['pause'])).code, 0);
    assert.deepEqual(await sqlSelect(session.driver, "SELECT value FROM settings WHERE key = 'capture_paused'"),
      [{ value: 'true' }]);
    await clipboard.copy('copied while paused');
    await new Promise((r) => setTimeout(r, 1500));
    assert.ok(!(await listed(desktop.env)).some(([, t]) => t === 'copied while paused'));
    assert.equal((await runCli(desktop.env, ['resume'])).code, 0);
    await clipboard.copy('copied after resuming');
    await waitFor(async () => (await listed(desktop.env)).some(([, t]) => t === 'copied after resuming'), {
      what: 'the copy after resuming to be stored',
    });
  });

  test('nothing is lost when the command line and a capture write at the same moment', async () => {
    // The command line writes one entry after another while captures are
    // stored; each capture is waited for, as a copy replaced before the
    // monitor read it is not one that was lost.
    const texts = Array.from({ length: 12 }, (_, i) => `from the command line ${i}`);
    const writes = (async () => {
      for (const text of texts) await add(desktop.env, text);
    })();
    const captures = ['captured A', 'captured B', 'captured C'];
    for (const text of captures) {
      await clipboard.copy(text);
      await waitFor(async () => (await listed(desktop.env)).some(([, t]) => t === text), {
        timeout: 15000, what: `"${text}" to be stored`,
      });
    }
    await writes;
    const stored = new Set((await listed(desktop.env)).map(([, t]) => t));
    assert.deepEqual([...captures, ...texts].filter((t) => !stored.has(t)), []);
  });
});
