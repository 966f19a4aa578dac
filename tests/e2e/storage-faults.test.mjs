// Storage failures as the user meets them in the real application: a history
// that cannot be opened is told in place of the list, with the reason and
// the path, and written to stderr and the log; the file is left as it was.
// A copy made while another program holds the history locked, or while its
// disk is full, waits, is saved once the lock goes or space is freed, and
// the panel says so meanwhile.
import { describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, statfsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { panelSuite, sqlSelect, startProcess, stopProcess, testWithin, waitFor } from './harness.mjs';

const errorText = (driver) =>
  driver.executeScript("return document.querySelector('.history-error')?.textContent?.trim() ?? null");
const noteText = (driver) =>
  driver.executeScript("return document.querySelector('.storage-note')?.textContent?.trim() ?? null");

function sqlite(file, script) {
  const run = spawnSync('sqlite3', [file], { input: script, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
}

// Each case puts something where the history should be, before the start.
const unopenable = [
  {
    name: 'a file that is not a database',
    prepare: (config) => {
      mkdirSync(config, { recursive: true });
      writeFileSync(join(config, 'orvane.db'), 'my notes\n');
      return join(config, 'orvane.db');
    },
    reason: (path) => `${path} is not an Orvane history: file is not a database`,
  },
  {
    name: "another program's database with a clipboard_history table",
    prepare: (config) => {
      mkdirSync(config, { recursive: true });
      const file = join(config, 'orvane.db');
      sqlite(file, "CREATE TABLE clipboard_history (id INTEGER PRIMARY KEY, content TEXT, content_hash TEXT); INSERT INTO clipboard_history (content) VALUES ('theirs');");
      return file;
    },
    reason: (path) => `${path} is not an Orvane history: it holds another program's tables (clipboard_history)`,
  },
  {
    name: 'a file where the configuration folder should be',
    prepare: (config) => {
      writeFileSync(config, 'in the way');
      return config;
    },
    reason: (path) => `cannot create configuration directory ${path}: a file of that name is in the way`,
  },
];

for (const fault of unopenable) {
  describe(`history that cannot be opened: ${fault.name}`, () => {
    let path;
    let before_;
    const suite = panelSuite({
      prepare: (desktop) => {
        path = fault.prepare(desktop.env.ORVANE_CONFIG_DIR);
        before_ = readFileSync(path);
      },
    });

    testWithin('the panel, stderr and the log tell why and where; the file is untouched; a copy is not reported saved', async () => {
      const { desktop, session, driver, clipboard } = suite;
      const expected = `Orvane can't open its history: cannot load sqlite:orvane.db: ${fault.reason(path)}`;
      await waitFor(async () => (await errorText(driver)) === expected, { what: `the error state "${expected}"` });
      await clipboard.copy('copied while the history is broken');
      await waitFor(async () => (await noteText(driver))?.startsWith('A copy could not be saved: cannot load sqlite:orvane.db: '), {
        what: 'the panel to say the copy could not be saved',
      });
      assert.match(desktop.log(), new RegExp(`storage: load failed: .*${fault.reason(path).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`));
      assert.ok(session.output().includes(fault.reason(path)), 'the reason is on stderr');
      assert.deepEqual(readFileSync(path), before_);
    });
  });
}

describe('a lock held longer than the busy timeout', () => {
  const suite = panelSuite();

  testWithin('a copy waits for the lock to go, the panel says so meanwhile, and it is saved in order', async () => {
    const { desktop, driver, clipboard } = suite;
    await clipboard.copy('before the lock');
    await waitFor(async () => (await sqlSelect(driver, "SELECT count(*) AS n FROM clipboard_history WHERE content = 'before the lock'"))[0].n === 1, {
      what: 'the first copy stored',
    });
    const file = join(desktop.env.ORVANE_CONFIG_DIR, 'orvane.db');
    const ready = join(desktop.dir, 'locked');
    // 14 s: longer than the bridge's 10 s busy timeout.
    const holder = startProcess('sqlite3', [file, 'BEGIN EXCLUSIVE;', "INSERT INTO settings (key, value) VALUES ('lock-test', 'x');", `.shell touch '${ready}'; sleep 14`, 'COMMIT;']);
    try {
      await waitFor(async () => { try { readFileSync(ready); return true; } catch { return false; } }, { what: 'sqlite3 to hold the lock' });
      await clipboard.copy('during the lock 1');
      await clipboard.copy('during the lock 2');
      await waitFor(async () => (await noteText(driver)) === 'Another program holds the history locked: a copy is waiting to be saved.', {
        timeout: 25000,
        what: 'the panel to say a copy is waiting',
      });
      await waitFor(async () => holder.exitCode !== null, { timeout: 20000, what: 'the lock holder to finish' });
      assert.equal(holder.exitCode, 0, holder.output);
      await waitFor(async () => (await noteText(driver)) === null, { timeout: 10000, what: 'the note to go once saved' });
      const stored = () => sqlSelect(driver, 'SELECT content FROM clipboard_history ORDER BY id');
      await waitFor(async () => (await stored()).length === 3, { timeout: 10000, what: 'both waiting copies stored' });
      const rows = await stored();
      assert.deepEqual(rows.map((r) => r.content), ['before the lock', 'during the lock 1', 'during the lock 2']);
      assert.match(desktop.log(), /storage: execute failed: database is locked/);
    } finally {
      await stopProcess(holder);
    }
  }, 90000);
});

// The history on a small file system of its own (tmpfs; root mounts it, and
// the case is skipped where mounting is not allowed).
describe('a full disk', () => {
  let config;
  const suite = panelSuite({
    prepare: (desktop) => {
      config = desktop.env.ORVANE_CONFIG_DIR;
      mkdirSync(config, { recursive: true });
      return spawnSync('mount', ['-t', 'tmpfs', '-o', 'size=4m,mode=0700', 'tmpfs', config]).status === 0;
    },
    cleanup: () => config && spawnSync('umount', ['-l', config]),
  });

  testWithin('a copy waits until space is freed, the panel says so meanwhile, and it is saved in order', async (t) => {
    if (!suite.started) {
      t.skip('tmpfs cannot be mounted here');
      return;
    }
    const { desktop, driver, clipboard } = suite;
    await clipboard.copy('before the disk filled');
    const stored = () => sqlSelect(driver, "SELECT content FROM clipboard_history WHERE content LIKE '%the disk%' ORDER BY id");
    await waitFor(async () => (await stored()).length === 1, { what: 'the first copy stored' });
    // Everything but 32 KB taken; the next copy needs more than that.
    const ballast = join(config, 'ballast');
    const { bavail, bsize } = statfsSync(config);
    writeFileSync(ballast, Buffer.alloc(Math.max(0, bavail * bsize - 32 * 1024)));
    const large = 'while the disk is full ' + 'x'.repeat(256 * 1024);
    await clipboard.copy(large);
    await waitFor(async () => (await noteText(driver)) === 'The disk is full: a copy is waiting to be saved until space is freed.', {
      timeout: 20000,
      what: 'the panel to say a copy is waiting for space',
    });
    assert.match(desktop.log(), /storage: execute failed: database or disk is full/);
    rmSync(ballast);
    await waitFor(async () => (await noteText(driver)) === null, { timeout: 15000, what: 'the note to go once saved' });
    await waitFor(async () => (await stored()).length === 2, { timeout: 10000, what: 'the waiting copy stored' });
    assert.deepEqual((await stored()).map((r) => r.content), ['before the disk filled', large]);
  }, 90000);
});
