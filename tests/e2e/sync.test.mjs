// Sync between two machines, for real: two Orvane instances (each on its own
// desktop, configuration dir and Syncthing) and two Syncthing instances on
// loopback. A adds the folder to its Syncthing through Orvane (B's has it from
// the start); B is set up from the command line while its panel runs, A from
// the settings' Sync section. The cases run in order on one shared setup, as
// a user's day would: each needs the setup case before it.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { before, after } from 'node:test';
import webdriver from 'selenium-webdriver';
import {
  clipboardOf,
  invoke,
  showPanel,
  solidPng,
  sqlExecute,
  sqlSelect,
  startDesktop,
  startSession,
  testWithin,
  uniqueText,
  waitFor,
} from './harness.mjs';
import { runCli } from './cli.mjs';
import { historyRows, pressKeys } from './panel.mjs';
import { FOLDER_ID, restCall, startSyncthingPair } from './sync/syncthing.mjs';

const { By, Key } = webdriver;
const PASSPHRASE = 'correct horse battery staple';

// What the tests copy; none of it may be found in the clear in the folder.
const markers = [];
const marked = (prefix) => {
  const text = uniqueText(`sync-marker-${prefix}`);
  markers.push(text);
  return text;
};

const side = { A: {}, B: {} };
let pair;

before(async () => {
  for (const name of ['A', 'B']) {
    const desktop = await startDesktop({ env: { ORVANE_SYNC_KEY_STORE: 'file' } });
    side[name].desktop = desktop;
    side[name].folder = join(desktop.dir, 'Sync', 'orvane');
    mkdirSync(side[name].folder, { recursive: true });
    // Where Orvane looks for Syncthing's configuration on this desktop.
    side[name].syncthingHome = join(desktop.env.XDG_CONFIG_HOME, 'syncthing');
  }
  pair = await startSyncthingPair({
    homeA: side.A.syncthingHome,
    homeB: side.B.syncthingHome,
    folderA: side.A.folder,
    folderB: side.B.folder,
    shareOn: ['B'],
  });
  side.A.syncthing = pair.a;
  side.B.syncthing = pair.b;
  await pair.waitConnected();
  for (const name of ['A', 'B']) {
    side[name].session = await startSession(side[name].desktop);
    side[name].driver = side[name].session.driver;
    side[name].clipboard = clipboardOf(side[name].desktop);
  }
});

after(async () => {
  for (const name of ['A', 'B']) {
    await side[name].clipboard?.stop();
    await side[name].session?.stop();
  }
  await pair?.stop();
  for (const name of ['A', 'B']) await side[name].desktop?.stop();
});

const status = async (name) => {
  const run = await runCli(side[name].desktop.env, ['sync', 'status', '--json']);
  assert.equal(run.code, 0, `sync status on ${name}: ${run.stderr}`);
  return JSON.parse(run.stdout.toString('utf8'));
};

// Each row as its values in column order: a row object that comes back over
// WebDriver keeps no order of its keys (the same row has come back from A
// as {is_pinned, content_hash, content} and from B as {is_pinned, content,
// content_hash}), so equal histories compared as text would differ.
const HISTORY_COLUMNS = ['content', 'content_hash', 'is_pinned'];
const history = async (name) =>
  (
    await sqlSelect(
      side[name].driver,
      `SELECT ${HISTORY_COLUMNS.join(', ')} FROM clipboard_history ORDER BY content_hash`,
    )
  ).map((row) => HISTORY_COLUMNS.map((column) => row[column]));
const entry = async (name, text) =>
  (await sqlSelect(side[name].driver, 'SELECT id, is_pinned FROM clipboard_history WHERE content = $1', [text]))[0];

async function copyOn(name, text) {
  await side[name].clipboard.copy(text);
  await waitFor(async () => (await entry(name, text)) !== undefined, { what: `"${text}" stored on ${name}` });
}

// Both Syncthings have exchanged every file, and both Orvanes have had time
// to apply them: waited on as facts (files in step, then the rows).
async function waitEqualHistories(what) {
  // Unequal, the rows each side lacks are said (as the last answer of a hang).
  const rowText = (row) => JSON.stringify(row);
  await waitFor(
    async () => {
      const [a, b] = [(await history('A')).map(rowText), (await history('B')).map(rowText)];
      if (JSON.stringify(a) === JSON.stringify(b)) return true;
      const onlyA = a.filter((row) => !b.includes(row));
      const onlyB = b.filter((row) => !a.includes(row));
      throw new Error(`only on A: ${onlyA.join(' ')}; only on B: ${onlyB.join(' ')}`);
    },
    { timeout: 60000, interval: 250, what },
  );
}

testWithin('Orvane adds its folder to the local Syncthing and sees the other machine connected', async () => {
  const { driver } = side.A;
  const shared = await invoke(driver, 'add_sync_folder_to_syncthing', { folder: side.A.folder });
  assert.equal(shared.error, undefined, shared.error);
  assert.equal(shared.ok.folder_id, FOLDER_ID);
  assert.deepEqual(shared.ok.devices, [pair.b.id]);
  const folders = await restCall(pair.a.guiPort, pair.a.apiKey, 'GET', '/rest/config/folders');
  const folder = folders.find((f) => f.id === FOLDER_ID);
  assert.equal(folder?.path, side.A.folder);
  assert.deepEqual(folder.devices.map((d) => d.deviceID).sort(), [pair.a.id, pair.b.id].sort());
  // Asking again changes nothing.
  assert.equal((await invoke(driver, 'add_sync_folder_to_syncthing', { folder: side.A.folder })).ok?.added, false);

  const devices = await waitFor(
    async () => {
      const answer = (await invoke(driver, 'get_syncthing_devices', { folder: side.A.folder })).ok;
      return answer?.devices.find((d) => d.id === pair.b.id && d.connected && d.shares_folder) ? answer : null;
    },
    { timeout: 30000, what: "B connected and sharing in A's Syncthing" },
  );
  assert.equal(devices.folder.id, FOLDER_ID);
  assert.equal(devices.this_device.id, pair.a.id);
  await pair.waitInSync('the two copies of the folder in step');
}, 90000);

testWithin("B is set up from the command line while it runs, A from the settings' Sync section", async () => {
  const setupB = await runCli(side.B.desktop.env, ['sync', 'setup', '--folder', side.B.folder, '--name', 'machine-b'], {
    input: `${PASSPHRASE}\n`,
  });
  assert.equal(setupB.code, 0, `sync setup on B: ${setupB.stderr}`);
  assert.match(setupB.stdout.toString(), /machine-b/);

  // A joins the folder B made once Syncthing has brought it over, as a user
  // sets up a second machine.
  const description = readFileSync(join(side.B.folder, 'orvane-sync.json'));
  await waitFor(() => existsSync(join(side.A.folder, 'orvane-sync.json')) && readFileSync(join(side.A.folder, 'orvane-sync.json')).equals(description), {
    timeout: 60000,
    what: "B's folder description on A",
  });
  const { driver, desktop } = side.A;
  await showPanel(desktop, driver);
  await pressKeys(driver, Key.CONTROL, ',');
  const section = await waitFor(() => driver.findElement(By.css('.sync-settings')).catch(() => null), {
    what: 'the Sync section',
  });
  await (await section.findElement(By.id('sync-folder'))).sendKeys(side.A.folder);
  const name = await section.findElement(By.id('sync-device-name'));
  await name.clear();
  await name.sendKeys('machine-a');
  await (await section.findElement(By.id('sync-passphrase'))).sendKeys(PASSPHRASE);
  await (await section.findElement(By.css('button[type="submit"]'))).click();
  await waitFor(
    async () => (await section.getText()).includes(side.A.folder) && (await section.getText()).includes('machine-a'),
    { timeout: 30000, what: 'the section to show the folder and the device' },
  );
  // The passphrase is nowhere on the page any more.
  assert.equal(await driver.executeScript('return document.body.innerHTML.includes(arguments[0])', PASSPHRASE), false);
  // Syncthing's devices as the section shows them.
  await waitFor(
    async () => {
      const rows = await section.findElements(By.css('ul[aria-label="Syncthing devices"] li.is-connected'));
      if (rows.length !== 1) return false;
      const name = await rows[0].findElement(By.css('.sync-peer-name')).getText();
      const state = await rows[0].findElement(By.css('.sync-peer-activity')).getText();
      return name === 'B' && state === 'connected';
    },
    { timeout: 20000, what: "B's Syncthing shown connected in the section" },
  );

  const a = await status('A');
  assert.equal(a.folder, side.A.folder);
  assert.equal(a.device.name, 'machine-a');
  assert.equal(a.key_store, 'file');
  assert.equal(a.last_error, null);
  await pressKeys(driver, Key.ESCAPE);
}, 90000);

testWithin("a copy on A appears in B's open panel", async () => {
  const text = marked('copy');
  await showPanel(side.B.desktop, side.B.driver);
  await copyOn('A', text);
  await waitFor(async () => (await historyRows(side.B.driver)).some((r) => r.label === text), {
    timeout: 60000,
    what: `"${text}" in B's open panel`,
  });
  // A picture travels as a blob of its own, whole.
  await side.A.clipboard.copy(solidPng(40, 30, [200, 30, 90]), 'image/png');
  const image = (name, hash) =>
    sqlSelect(
      side[name].driver,
      hash
        ? "SELECT content_hash, content FROM clipboard_history WHERE content_type = 'image' AND content_hash = $1"
        : "SELECT content_hash, content FROM clipboard_history WHERE content_type = 'image' ORDER BY id DESC LIMIT 1",
      hash ? [hash] : [],
    );
  const [onA] = await waitFor(async () => {
    const rows = await image('A');
    return rows.length ? rows : null;
  }, { what: 'the picture stored on A' });
  const [onB] = await waitFor(async () => {
    const rows = await image('B', onA.content_hash);
    return rows.length ? rows : null;
  }, { timeout: 60000, what: 'the picture on B' });
  assert.equal(onB.content, onA.content);

  // Each side now names the other among the devices seen.
  await waitFor(async () => (await status('B')).devices.some((d) => d.name === 'machine-a' && d.last_activity), {
    timeout: 30000,
    what: 'A among the devices B has seen',
  });
}, 90000);

testWithin('pin on B pins on A; delete on A deletes on B', async () => {
  const kept = marked('pin');
  const doomed = marked('delete');
  await copyOn('A', kept);
  await copyOn('A', doomed);
  for (const text of [kept, doomed]) {
    await waitFor(async () => (await entry('B', text)) !== undefined, { timeout: 60000, what: `"${text}" on B` });
  }
  // As the page pins and deletes: its own statements through the SQL bridge.
  await sqlExecute(side.B.driver, 'UPDATE clipboard_history SET is_pinned = 1 WHERE id = $1', [(await entry('B', kept)).id]);
  await waitFor(async () => (await entry('A', kept))?.is_pinned === 1, { timeout: 60000, what: 'the pin on A' });

  // Deleted from A's command line, which records it like the panel does.
  const deleted = await runCli(side.A.desktop.env, ['delete', String((await entry('A', doomed)).id)]);
  assert.equal(deleted.code, 0, deleted.stderr);
  await waitFor(async () => (await entry('B', doomed)) === undefined, { timeout: 60000, what: `"${doomed}" gone on B` });
  assert.equal((await entry('B', kept)).is_pinned, 1);
}, 150000);

testWithin('while A is offline both keep working; after resume both histories are equal and a snippet changed on both converges', async () => {
  const title = uniqueText('shared snippet');
  await sqlExecute(side.A.driver, 'INSERT INTO snippets (title, content, category) VALUES ($1, $2, NULL)', [title, 'first words']);
  const snippet = (name) => sqlSelect(side[name].driver, 'SELECT content FROM snippets WHERE title = $1', [title]);
  await waitFor(async () => (await snippet('B')).length === 1, { timeout: 60000, what: 'the snippet on B' });

  await pair.b.pause(pair.a.id);
  await waitFor(async () => !(await pair.a.connected(pair.b.id)) && !(await pair.b.connected(pair.a.id)), {
    timeout: 30000,
    what: 'A offline',
  });
  // What A's Sync section shows: B is no longer connected.
  const seenFromA = (await invoke(side.A.driver, 'get_syncthing_devices', { folder: side.A.folder })).ok;
  assert.deepEqual(
    seenFromA.devices.map((d) => [d.id, d.connected]),
    [[pair.b.id, false]],
  );
  const onA = marked('offline-a');
  const onB = marked('offline-b');
  await copyOn('A', onA);
  await copyOn('B', onB);
  await sqlExecute(side.A.driver, 'UPDATE snippets SET content = $1 WHERE title = $2', ['changed on A', title]);
  await sqlExecute(side.B.driver, 'UPDATE snippets SET content = $1 WHERE title = $2', ['changed on B', title]);
  // Each has written its own change to its own folder (facts, not a wait):
  // neither has the other's yet.
  assert.equal(await entry('B', onA), undefined);
  assert.equal(await entry('A', onB), undefined);

  await pair.b.resume(pair.a.id);
  await pair.waitConnected('A back online');
  await waitFor(async () => (await entry('A', onB)) !== undefined && (await entry('B', onA)) !== undefined, {
    timeout: 60000,
    what: 'the copies made apart on both sides',
  });
  await waitEqualHistories('equal histories after resume');
  await waitFor(
    async () => {
      const [a, b] = [await snippet('A'), await snippet('B')];
      return a.length === 1 && b.length === 1 && a[0].content === b[0].content;
    },
    { timeout: 60000, what: 'the snippet to converge' },
  );
  assert.match((await snippet('A'))[0].content, /^changed on [AB]$/);
}, 180000);

// Every file in a folder, Syncthing's own bookkeeping left out.
function folderFiles(folder) {
  const files = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      if (name.startsWith('.st') || name.startsWith('.syncthing.')) continue;
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else files.push(path);
    }
  };
  walk(folder);
  return files;
}

testWithin('a wrong passphrase and a folder that cannot be made are said, on a new device and in the Sync section, and nothing is merged or lost', async () => {
  const historyBefore = await history('B');
  const before = new Map(folderFiles(side.B.folder).map((f) => [relative(side.B.folder, f), readFileSync(f)]));
  const env = { ...side.B.desktop.env, ORVANE_CONFIG_DIR: join(side.B.desktop.dir, 'config-wrong') };
  const run = await runCli(env, ['sync', 'setup', '--folder', side.B.folder, '--name', 'intruder'], {
    input: 'not the passphrase\n',
  });
  assert.equal(run.code, 1);
  assert.match(run.stderr + run.stdout.toString(), /passphrase/);
  const listed = await runCli(env, ['list']);
  assert.equal(listed.stdout.toString().trim(), '', 'nothing merged into the new device');
  // Nothing written by the new device: every file is in A's or B's own
  // place (their running instances go on writing there), the folder's
  // description is as it was, and the logs have only grown.
  const own = [(await status('A')).device.id, (await status('B')).device.id].map((id) => join('ops', id));
  for (const file of folderFiles(side.B.folder)) {
    const name = relative(side.B.folder, file);
    assert.ok(before.has(name) || own.some((dir) => name.startsWith(`${dir}/`)), `${name} written by the new device`);
  }
  for (const [name, bytes] of before) {
    const now = readFileSync(join(side.B.folder, name));
    if (name === 'orvane-sync.json') assert.ok(now.equals(bytes), 'the folder description unchanged');
    else if (/(^|\/)log[^/]*$/.test(name)) assert.ok(now.subarray(0, bytes.length).equals(bytes), `${name} only grew`);
  }

  // B's own section, asked to join again with a wrong passphrase: said in
  // words, and B keeps its setup and its history.
  const { driver, desktop } = side.B;
  await showPanel(desktop, driver);
  await pressKeys(driver, Key.CONTROL, ',');
  const section = await waitFor(() => driver.findElement(By.css('.sync-settings')).catch(() => null), {
    what: "B's Sync section",
  });
  await (await waitFor(() => section.findElement(By.css('button.sync-change')).catch(() => null), { what: 'Change…' })).click();
  await (await section.findElement(By.id('sync-passphrase'))).sendKeys('not the passphrase');
  await (await section.findElement(By.css('button[type="submit"]'))).click();
  const said = await waitFor(
    async () => {
      const alerts = await section.findElements(By.css('[role="alert"]'));
      for (const alert of alerts) {
        const text = await alert.getText();
        if (/passphrase/.test(text)) return text;
      }
      return null;
    },
    { timeout: 30000, what: 'the wrong passphrase said in the section' },
  );
  assert.match(said, /passphrase/);
  assert.equal(await (await section.findElement(By.id('sync-passphrase'))).getAttribute('value'), '');

  // A folder that cannot be made (its parent is a file) is named.
  const blocked = join(side.B.desktop.dir, 'a-file');
  writeFileSync(blocked, '');
  const folderField = await section.findElement(By.id('sync-folder'));
  await folderField.clear();
  await folderField.sendKeys(join(blocked, 'sync'));
  await (await section.findElement(By.id('sync-passphrase'))).sendKeys(PASSPHRASE);
  await (await section.findElement(By.css('button[type="submit"]'))).click();
  await waitFor(
    async () => {
      for (const alert of await section.findElements(By.css('[role="alert"]'))) {
        if ((await alert.getText()).includes(join(blocked, 'sync'))) return true;
      }
      return false;
    },
    { timeout: 30000, what: 'the folder that cannot be made named in the section' },
  );
  await pressKeys(driver, Key.ESCAPE);
  const b = await status('B');
  assert.equal(b.folder, side.B.folder);
  assert.equal(b.device.name, 'machine-b');
  assert.deepEqual(await history('B'), historyBefore);
}, 90000);

testWithin('a damaged log is skipped and named, and the rest is still merged', async () => {
  const a = await status('A');
  const ownLog = join(side.A.folder, 'ops', a.device.id);
  // The log files, not the device's own description (its name) or what it
  // has applied.
  const logs = readdirSync(ownLog).filter(
    (n) => statSync(join(ownLog, n)).isFile() && !n.startsWith('applied') && n !== 'device',
  );
  assert.ok(logs.length > 0, `A's log files in ${ownLog}`);
  // A device that never was: A's log under another id, with bytes flipped
  // in the middle of its records.
  const fakeId = `deadbeef${a.device.id.slice(8)}`;
  const fakeDir = join(side.A.folder, 'ops', fakeId);
  mkdirSync(fakeDir, { recursive: true });
  for (const name of logs) {
    const bytes = readFileSync(join(ownLog, name));
    for (let i = Math.floor(bytes.length / 3); i < bytes.length; i += 97) bytes[i] ^= 0x5a;
    writeFileSync(join(fakeDir, name), bytes);
  }
  const after = marked('after-damage');
  await copyOn('A', after);
  await waitFor(async () => (await entry('B', after)) !== undefined, { timeout: 60000, what: 'a copy after the damage on B' });
  // Named, on the device it came from, in the status and the Sync section.
  const named = await waitFor(
    async () => (await status('B')).devices.find((d) => d.id === fakeId && /damaged/.test(d.problem ?? '')),
    { timeout: 60000, what: "B's status to name the damaged log" },
  );
  assert.match(named.problem, /deadbeef/);
  const { driver, desktop } = side.B;
  await showPanel(desktop, driver);
  await pressKeys(driver, Key.CONTROL, ',');
  await waitFor(
    async () => {
      const text = await driver.findElement(By.css('.sync-settings')).getText().catch(() => '');
      return text.includes(named.problem) && text.includes('machine-a');
    },
    { timeout: 20000, what: "B's Sync section to name the damaged log beside machine-a" },
  );
  await pressKeys(driver, Key.ESCAPE);
  // Everything else A wrote is still on B.
  await waitEqualHistories('equal histories beside the damaged log');
}, 120000);

testWithin('no file in either folder holds a copied text in the clear', async () => {
  assert.ok(markers.length >= 5);
  for (const name of ['A', 'B']) {
    for (const file of folderFiles(side[name].folder)) {
      const bytes = readFileSync(file);
      for (const text of markers) {
        assert.equal(bytes.includes(Buffer.from(text)), false, `${text} in the clear in ${file}`);
        assert.equal(bytes.includes(Buffer.from(text, 'utf16le')), false, `${text} (UTF-16) in ${file}`);
      }
      assert.equal(bytes.includes(Buffer.from(PASSPHRASE)), false, `the passphrase in ${file}`);
    }
  }
});
