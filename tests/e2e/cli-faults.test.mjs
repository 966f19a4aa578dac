// The command line tried as a hostile user would: bytes that are not text,
// options in any order, contents with NUL bytes or larger than a bus
// message, and a 200 MiB-class input, against a real database and a real
// running Orvane on its own X server and bus.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { binary, clipboardOf, solidPng, startDesktop, stopProcess, waitFor } from './harness.mjs';
import { listed, runCli, startInstance } from './cli.mjs';

function sqlite(env, statement) {
  const run = spawnSync('sqlite3', [join(env.ORVANE_CONFIG_DIR, 'orvane.db'), statement], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.trim();
}

// Stores a text with any bytes in it, as another writer may have, in a
// history the command line has made.
async function storeRaw(env, bytes) {
  assert.equal((await runCli(env, ['add'], { input: 'makes the history' })).code, 0);
  return Number(sqlite(env,
    `INSERT INTO clipboard_history (content, content_hash) VALUES (CAST(X'${bytes.toString('hex')}' AS TEXT), 'raw-${bytes.length}-${Date.now()}'); SELECT last_insert_rowid();`));
}

describe('the command line without Orvane running', () => {
  let desktop;
  let env;
  before(async () => {
    desktop = await startDesktop();
  });
  after(async () => desktop?.stop());
  const fresh = () => {
    env = { ...desktop.env, ORVANE_CONFIG_DIR: mkdtempSync(join(tmpdir(), 'orvane-cli-faults-')) };
    return env;
  };

  test('add refuses input that is not UTF-8 text, names --image and stores nothing', async () => {
    fresh();
    await runCli(env, ['add'], { input: 'kept' });
    const cases = [
      ['a NUL byte', Buffer.from('abc\0def'), /a NUL byte at byte 3/],
      ['an invalid byte', Buffer.from([0x61, 0xff, 0x62]), /an invalid byte at byte 1/],
      ['a character cut short at the end', Buffer.from([0x61, 0xc3]), /an invalid byte at byte 1/],
      ['a PNG image', solidPng(4, 4, [1, 2, 3]), /an invalid byte at byte 0/],
    ];
    for (const [what, input, reason] of cases) {
      for (const args of [['add'], ['add', '--lines']]) {
        const run = await runCli(env, args, { input });
        assert.equal(run.code, 1, `${what} (${args.join(' ')})`);
        assert.match(run.stderr, /^orvane: the input is not UTF-8 text \(.*\); add an image with --image\n$/, what);
        if (args.length === 1) assert.match(run.stderr, reason, what);
      }
    }
    assert.deepEqual((await listed(env)).map(([, t]) => t), ['kept']);
  });

  test('options are taken wherever they stand', async () => {
    fresh();
    const id = (await runCli(env, ['add'], { input: 'to a file' })).stdout.toString().trim();
    const cases = [
      ['get', '--output', 'FILE', id],
      ['get', id, '--output', 'FILE'],
      ['get', `--output=FILE`, id],
    ];
    for (const [i, args] of cases.entries()) {
      const file = join(env.ORVANE_CONFIG_DIR, `out-${i}`);
      const run = await runCli(env, args.map((a) => a.replace('FILE', file)));
      assert.equal(run.code, 0, `${args.join(' ')}: ${run.stderr}`);
      assert.equal(readFileSync(file, 'utf8'), 'to a file');
    }
    const listing = await runCli(env, ['list', '--json', '--limit', '1', '--query', 'file']);
    assert.equal(JSON.parse(listing.stdout)[0].content, 'to a file');
  });

  test('list shows control characters, NUL included, as \\xHH and get gives every byte back', async () => {
    fresh();
    const bytes = Buffer.from('abc\0def\x01end');
    const id = await storeRaw(env, bytes);
    assert.deepEqual((await listed(env))[0], [id, 'abc\\x00def\\x01end']);
    assert.deepEqual((await runCli(env, ['get', String(id)])).stdout, bytes);
  });

  test('a large text is added whole with a peak under twice its size', async () => {
    fresh();
    // 64 MiB keeps the suite lean; bench/cli/add_memory.sh runs 200 MiB.
    const size = 64 * 1024 * 1024;
    const file = join(env.ORVANE_CONFIG_DIR, 'large.txt');
    writeFileSync(file, Buffer.alloc(size, 'abcdefghij'));
    const run = spawnSync('/usr/bin/time', ['-v', binary, 'add'], {
      env, input: readFileSync(file), maxBuffer: 1 << 20, encoding: 'utf8', timeout: 120000,
    });
    assert.equal(run.error?.code === 'ETIMEDOUT' ? 'hung' : run.status, 0, run.stderr);
    const peakKib = Number(/Maximum resident set size \(kbytes\): (\d+)/.exec(run.stderr)[1]);
    assert.ok(peakKib * 1024 < 2 * size, `peak ${peakKib} KiB for ${size / 1024} KiB of input`);
    const id = run.stdout.trim();
    const got = await runCli(env, ['get', id], { ms: 60000 });
    assert.equal(got.stdout.length, size);
    assert.ok(got.stdout.equals(readFileSync(file)));
  });
});

describe('the command line with Orvane running', () => {
  let desktop;
  let instance;
  let clipboard;
  before(async () => {
    desktop = await startDesktop();
    clipboard = clipboardOf(desktop);
    instance = await startInstance(desktop);
  });
  after(async () => {
    await stopProcess(instance);
    await clipboard?.stop();
    await desktop?.stop();
  });

  // Waits for the clipboard to hold exactly `expected`.
  const clipboardHolds = (expected, what) =>
    waitFor(async () => (await clipboard.readBytes()).equals(expected), { timeout: 30000, interval: 200, what });

  test('copy hands over every byte: a NUL does not end the text', async () => {
    const bytes = Buffer.from('before\0after');
    const id = await storeRaw(desktop.env, bytes);
    const run = await runCli(desktop.env, ['copy', String(id)]);
    assert.equal(run.code, 0, run.stderr);
    await clipboardHolds(bytes, 'the clipboard to hold the whole text');
  });

  test('copy of an entry larger than a bus message succeeds and says so', async () => {
    const size = 130 * 1024 * 1024;
    const text = Buffer.alloc(size, 'large copy ');
    const added = await runCli(desktop.env, ['add'], { input: text, ms: 60000 });
    assert.equal(added.code, 0, added.stderr);
    const run = await runCli(desktop.env, ['copy', added.stdout.toString().trim()], { ms: 90000 });
    assert.equal(run.code, 0, run.stderr);
    assert.equal(run.stderr, '');
    await waitFor(async () => (await clipboard.readBytes()).length === size, {
      timeout: 60000, interval: 1000, what: 'the clipboard to hold the large text',
    });
  });
});

describe('start at login that cannot be made true', () => {
  test('at start the stored setting and the log say what is on disk, and why', async () => {
    const desktop = await startDesktop();
    let instance;
    try {
      const env = desktop.env;
      spawnSync('mkdir', ['-p', env.ORVANE_CONFIG_DIR, env.XDG_CONFIG_HOME]);
      // The autostart folder is a file: no entry can be written.
      writeFileSync(join(env.XDG_CONFIG_HOME, 'autostart'), 'in the way');
      await runCli(env, ['add'], { input: 'makes the database' });
      sqlite(env, "INSERT OR REPLACE INTO settings (key, value) VALUES ('launch_at_login', 'true')");
      instance = await startInstance(desktop);
      await waitFor(() => desktop.log().includes('Start at login is off: cannot create'), {
        what: 'the log to say why start at login is off',
      });
      assert.equal(sqlite(env, "SELECT value FROM settings WHERE key = 'launch_at_login'"), 'false');
      assert.match(sqlite(env, "SELECT value FROM settings WHERE key = 'launch_at_login_problem'"),
        /^Start at login is off: cannot create .*autostart/);
    } finally {
      await stopProcess(instance);
      await desktop.stop();
    }
  });
});
