// The tray menu and the pause in the real application: a stand-in desktop
// panel (our own StatusNotifierWatcher) on a private bus, the menu read and
// clicked over D-Bus as a panel would, captures read from the database file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  startDesktop, startProcess, stopProcess, waitFor, deadline, sleep, binary, repoRoot, clipboardOf,
} from './harness.mjs';

const watcherBinary = join(repoRoot, 'build', 'sni-test-watcher');

let desktop;
let watcher;
let clipboard;

function run(command, args, ms = 10000) {
  return deadline(new Promise((resolveRun, reject) => {
    execFile(command, args, { env: desktop.env }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${command} failed: ${stderr || error.message}`));
      else resolveRun(stdout);
    });
  }), ms, `${command} ${args.join(' ')}`);
}

// Orvane with its tray item registered; `item` is its bus name.
async function startOrvane() {
  const app = startProcess(binary, [], { env: desktop.env });
  const pattern = new RegExp(`registered (org\\.kde\\.StatusNotifierItem-${app.pid}-\\d+)`);
  const found = await waitFor(() => pattern.exec(watcher.output), { timeout: 20000, what: 'the tray item to register' });
  return { app, item: found[1] };
}

const menuCall = (item, method, ...args) =>
  run('gdbus', ['call', '--session', '--dest', item, '--object-path', '/MenuBar', '--method',
    `com.canonical.dbusmenu.${method}`, ...args]);

// The menu's entries as [{id, label, type, toggle}] from GetLayout's text form.
async function menuEntries(item) {
  const text = await menuCall(item, 'GetLayout', '0', 'int32 -1', '[]');
  const entries = [];
  for (const match of text.matchAll(/<\((\d+), \{([^}]*)\}, @av \[\]\)>/g)) {
    const props = match[2];
    entries.push({
      id: Number(match[1]),
      label: /'label': <'([^']*)'>/.exec(props)?.[1],
      type: /'type': <'([^']*)'>/.exec(props)?.[1],
      toggle: /'toggle-state': <(\d+)>/.exec(props)?.[1],
    });
  }
  return entries;
}

async function choose(item, label) {
  const entry = (await menuEntries(item)).find((e) => e.label === label);
  assert.ok(entry, `no menu entry "${label}"`);
  await menuCall(item, 'Event', String(entry.id), 'clicked', '<int32 0>', '0');
}

async function toolTip(item) {
  return run('gdbus', ['call', '--session', '--dest', item, '--object-path', '/StatusNotifierItem', '--method',
    'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'ToolTip']);
}

async function sql(query) {
  const db = join(desktop.env.ORVANE_CONFIG_DIR, 'orvane.db');
  if (!existsSync(db)) return '';
  return (await run('sqlite3', ['-readonly', '-cmd', '.timeout 5000', db, query])).trim();
}

const captured = async (text) => (await sql(`SELECT count(*) FROM clipboard_history WHERE content = '${text}'`)) === '1';

before(async () => {
  desktop = await startDesktop();
  watcher = startProcess(watcherBinary, [], { env: desktop.env, stdio: ['pipe', 'pipe', 'pipe'] });
  await waitFor(() => watcher.output.includes('ready'), { what: 'the test watcher' });
  clipboard = clipboardOf(desktop);
});

after(async () => {
  await clipboard?.stop();
  watcher?.stdin.end();
  await stopProcess(watcher);
  await desktop?.stop();
});

test('the item names its menu, which holds the five entries in order', { timeout: 60000 }, async () => {
  const { app, item } = await startOrvane();
  try {
    const menuPath = await run('gdbus', ['call', '--session', '--dest', item, '--object-path', '/StatusNotifierItem',
      '--method', 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'Menu']);
    assert.match(menuPath, /objectpath '\/MenuBar'/);
    const entries = await menuEntries(item);
    assert.deepEqual(entries.map((e) => e.type === 'separator' ? '---' : e.label),
      ['Open Orvane', 'Pause capture', 'Start at login', '---', 'Quit']);
    assert.equal(entries[1].toggle, '0');
    assert.equal(entries[2].toggle, '0');
  } finally {
    await stopProcess(app);
  }
});

test('"Pause capture" stops captures, survives a restart, and what was copied during it is never captured',
  { timeout: 120000 }, async () => {
    let { app, item } = await startOrvane();
    try {
      await clipboard.copy('copied before the pause');
      await waitFor(() => captured('copied before the pause'), { timeout: 15000, what: 'the first capture' });

      await choose(item, 'Pause capture');
      await waitFor(async () => (await sql("SELECT value FROM settings WHERE key = 'capture_paused'")) === 'true',
        { what: 'the pause to be stored' });
      await waitFor(async () => (await toolTip(item)).includes('Orvane (paused)'), { what: 'the paused tooltip' });
      assert.equal((await menuEntries(item))[1].toggle, '1');

      await clipboard.copy('copied during the pause');
      await stopProcess(app);
      ({ app, item } = await startOrvane());
      assert.equal((await menuEntries(item))[1].toggle, '1', 'still paused after the restart');
      assert.match(await toolTip(item), /Orvane \(paused\)/);
      await clipboard.copy('copied while paused after the restart');
      await sleep(2000);  // several polls' worth

      await choose(item, 'Pause capture');
      await waitFor(async () => (await menuEntries(item))[1].toggle === '0', { what: 'the pause to end' });
      await clipboard.copy('copied after resuming');
      await waitFor(() => captured('copied after resuming'), { timeout: 15000, what: 'the capture after resuming' });
      assert.equal(await captured('copied during the pause'), false);
      assert.equal(await captured('copied while paused after the restart'), false);
      assert.match(await toolTip(item), /'Orvane'/);
    } finally {
      await stopProcess(app);
    }
  });

test('"Start at login" writes a valid autostart entry for this binary and removes it again', { timeout: 60000 },
  async () => {
    const { app, item } = await startOrvane();
    const entry = join(desktop.env.XDG_CONFIG_HOME, 'autostart', 'app.orvane.Orvane.desktop');
    try {
      await choose(item, 'Start at login');
      await waitFor(async () => (await menuEntries(item))[2].toggle === '1', { what: 'the check mark' });
      assert.match(readFileSync(entry, 'utf8'), new RegExp(`^Exec=${binary.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`, 'm'));
      await run('desktop-file-validate', [entry]);
      assert.equal(await sql("SELECT value FROM settings WHERE key = 'launch_at_login'"), 'true');

      await choose(item, 'Start at login');
      await waitFor(async () => (await menuEntries(item))[2].toggle === '0', { what: 'the check mark to go' });
      assert.equal(existsSync(entry), false);
      assert.equal(await sql("SELECT value FROM settings WHERE key = 'launch_at_login'"), 'false');
    } finally {
      await stopProcess(app);
    }
  });

test('"Quit" ends the process with status 0', { timeout: 60000 }, async () => {
  const { app, item } = await startOrvane();
  await choose(item, 'Quit');
  const result = await deadline(app.exited, 10000, 'Orvane to exit after "Quit"');
  assert.deepEqual(result, { code: 0, signal: null });
});

test('a host that calls ContextMenu still quits the application', { timeout: 60000 }, async () => {
  const { app, item } = await startOrvane();
  await run('gdbus', ['call', '--session', '--dest', item, '--object-path', '/StatusNotifierItem', '--method',
    'org.kde.StatusNotifierItem.ContextMenu', '10', '10']);
  const result = await deadline(app.exited, 10000, 'Orvane to exit after ContextMenu');
  assert.deepEqual(result, { code: 0, signal: null });
});
