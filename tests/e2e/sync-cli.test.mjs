// `orvane sync setup` and `orvane sync status` against real database files
// and a real folder, without Syncthing: two configuration directories share
// the folder, or a copy of it stands in for what a folder tool would have
// copied so far. No Orvane runs; the command line does the rounds itself.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { listed, runCli } from './cli.mjs';
import { deadline, startDbus, startProcess, stopProcess, waitFor } from './harness.mjs';

const marker = 'MARKER-c0ffee-41';

function device(root, name) {
  return {
    name,
    env: {
      PATH: process.env.PATH,
      HOME: root,
      ORVANE_CONFIG_DIR: join(root, name),
      ORVANE_SYNC_KEY_STORE: 'file',
      // No bus: the command line finds no Orvane to tell, and says nothing.
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(root, 'no-bus')}`,
    },
  };
}

async function ok(env, args, input) {
  const run = await runCli(env, args, { input });
  assert.equal(run.code, 0, `orvane ${args.join(' ')}: ${run.stderr}`);
  return run.stdout.toString('utf8');
}

async function status(env) {
  return JSON.parse(await ok(env, ['sync', 'status', '--json']));
}

const texts = async (env) => (await listed(env)).map(([, text]) => text).sort();

function filesUnder(dir) {
  return readdirSync(dir, { recursive: true }).map((name) => join(dir, name)).filter((p) => statSync(p).isFile());
}

describe('sync from the command line', () => {
  let root;
  before(() => {
    root = mkdtempSync(join(tmpdir(), 'orvane-sync-cli-'));
  });
  after(() => rmSync(root, { recursive: true, force: true }));

  test('two devices set up one folder and see each other\'s history, pins and deletes', async () => {
    const folder = join(root, 'shared');
    const a = device(root, 'a');
    const b = device(root, 'b');
    await ok(a.env, ['add'], `${marker} from a`);
    const setUp = await ok(a.env, ['sync', 'setup', '--folder', folder, '--name', 'laptop'], 'a good passphrase\n');
    assert.match(setUp, /laptop/);
    assert.match(setUp, new RegExp(folder));

    await ok(b.env, ['add'], 'from b');
    await ok(b.env, ['sync', 'setup', '--folder', folder, '--name', 'desktop'], 'a good passphrase\n');
    assert.deepEqual(await texts(b.env), [`${marker} from a`, 'from b']);
    await status(a.env);
    assert.deepEqual(await texts(a.env), [`${marker} from a`, 'from b']);

    // A pin and a delete made on b, with the command line, reach a.
    const rowsB = await listed(b.env);
    const idOf = (rows, text) => rows.find(([, t]) => t === text)[0];
    await ok(b.env, ['pin', String(idOf(rowsB, `${marker} from a`))]);
    await ok(b.env, ['delete', String(idOf(rowsB, 'from b'))]);
    await status(a.env);
    const json = JSON.parse(await ok(a.env, ['list', '--json']));
    assert.deepEqual(json.map((e) => [e.content, e.is_pinned]), [[`${marker} from a`, 1]]);

    const seen = await status(a.env);
    assert.equal(seen.folder, folder);
    assert.equal(seen.device.name, 'laptop');
    assert.equal(seen.key_store, 'file');
    assert.equal(seen.last_error, null);
    assert.equal(seen.devices.length, 1);
    assert.equal(seen.devices[0].name, 'desktop');
    assert.match(seen.devices[0].last_activity, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    assert.ok(seen.devices[0].applied_through >= 3, JSON.stringify(seen));

    // The key file is the user's alone; the folder holds no marker in the clear.
    assert.equal(statSync(join(a.env.ORVANE_CONFIG_DIR, 'sync.key')).mode & 0o777, 0o600);
    for (const file of filesUnder(folder)) {
      assert.ok(!readFileSync(file).includes(marker), `${file} holds the marker in the clear`);
    }
  });

  test('a wrong passphrase is refused, naming the passphrase, and nothing is merged or lost', async () => {
    const folder = join(root, 'guarded');
    const a = device(root, 'c');
    const b = device(root, 'd');
    await ok(a.env, ['add'], 'on a');
    await ok(a.env, ['sync', 'setup', '--folder', folder], 'right\n');
    await ok(b.env, ['add'], 'on b');
    const refused = await runCli(b.env, ['sync', 'setup', '--folder', folder], { input: 'wrong\n' });
    assert.equal(refused.code, 1);
    assert.match(refused.stderr, /passphrase/);
    assert.deepEqual(await texts(b.env), ['on b']);
    assert.equal((await status(b.env)).folder, null);
    await ok(b.env, ['sync', 'setup', '--folder', folder], 'right\n');
    assert.deepEqual(await texts(b.env), ['on a', 'on b']);
  });

  test('status before any setup says sync is off and creates nothing', async () => {
    const fresh = device(root, 'never-used');
    const seen = await status(fresh.env);
    assert.deepEqual(seen, { folder: null, device: { id: null, name: null }, devices: [], last_error: null, key_store: null });
    assert.equal(existsSync(fresh.env.ORVANE_CONFIG_DIR), false);
  });

  test('a copy of the folder made part way is caught up from later', async () => {
    const folder = join(root, 'original');
    const copy = join(root, 'copy');
    const a = device(root, 'e');
    const b = device(root, 'f');
    await ok(a.env, ['sync', 'setup', '--folder', folder], 'pass\n');
    await ok(a.env, ['add'], 'first');
    cpSync(folder, copy, { recursive: true });
    await ok(a.env, ['add'], 'second');
    await ok(b.env, ['sync', 'setup', '--folder', copy], 'pass\n');
    assert.deepEqual(await texts(b.env), ['first']);
    cpSync(folder, copy, { recursive: true, force: true });
    const seen = await status(b.env);
    assert.equal(seen.last_error, null);
    assert.deepEqual(await texts(b.env), ['first', 'second']);
  });
});

describe('the sync key in a real keyring', () => {
  let root;
  let bus;
  let keyring;
  let env;
  const secretsAnswer = () => new Promise((resolveOwned) => {
    const child = spawn('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path',
      '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.freedesktop.secrets'],
    { env, stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.on('close', () => resolveOwned(out.includes('true')));
    child.on('error', () => resolveOwned(false));
  });
  const defaultCollectionReady = () => new Promise((resolveReady) => {
    const child = spawn('gdbus', ['call', '--session', '--dest', 'org.freedesktop.secrets', '--object-path',
      '/org/freedesktop/secrets', '--method', 'org.freedesktop.Secret.Service.ReadAlias', 'default'],
    { env, stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.on('close', () => resolveReady(out.includes('/org/freedesktop/secrets/collection/')));
    child.on('error', () => resolveReady(false));
  });
  before(async () => {
    root = mkdtempSync(join(tmpdir(), 'orvane-sync-keyring-'));
    for (const dir of ['data', 'run']) mkdirSync(join(root, dir), { mode: 0o700 });
    bus = await startDbus();
    env = {
      PATH: process.env.PATH,
      HOME: root,
      XDG_DATA_HOME: join(root, 'data'),
      XDG_RUNTIME_DIR: join(root, 'run'),
      DBUS_SESSION_BUS_ADDRESS: bus.address,
    };
    // A login keyring made and unlocked with a password on standard input,
    // then its Secret Service started.
    keyring = spawn('gnome-keyring-daemon', ['--foreground', '--login', '--components=secrets'],
      { env, stdio: ['pipe', 'ignore', 'ignore'] });
    keyring.exited = new Promise((r) => keyring.on('exit', r));
    keyring.stdin.end('test-login');
    // --start must find the login daemon's control socket, or it starts a
    // second daemon that has no login keyring.
    await waitFor(() => existsSync(join(root, 'run', 'keyring', 'control')), { timeout: 10000, interval: 50, what: 'the keyring control socket' });
    const start = startProcess('gnome-keyring-daemon', ['--start', '--components=secrets'], { env });
    await deadline(start.exited, 10000, 'gnome-keyring-daemon --start');
    await waitFor(secretsAnswer, { timeout: 10000, interval: 100, what: 'the Secret Service on the bus' });
    // The service answers before the login keyring it makes from the password is
    // there; until then a store fails and Orvane rightly falls back to a file.
    await waitFor(defaultCollectionReady, { timeout: 10000, interval: 100, what: 'the login keyring' });
  });
  after(async () => {
    if (keyring && keyring.exitCode === null && keyring.signalCode === null) {
      keyring.kill('SIGTERM');
      await deadline(keyring.exited, 5000, 'gnome-keyring-daemon to stop').catch(() => keyring.kill('SIGKILL'));
    }
    await stopProcess(bus?.process);
    rmSync(root, { recursive: true, force: true });
  });

  test('setup keeps the key in the keyring, not in a file, and later rounds find it there', async () => {
    const a = { ...env, ORVANE_CONFIG_DIR: join(root, 'a') };
    const b = { ...env, ORVANE_CONFIG_DIR: join(root, 'b') };
    const folder = join(root, 'folder');
    await ok(a, ['add'], 'kept by the keyring');
    await ok(a, ['sync', 'setup', '--folder', folder], 'phrase\n');
    await ok(b, ['sync', 'setup', '--folder', folder], 'phrase\n');
    assert.equal(existsSync(join(a.ORVANE_CONFIG_DIR, 'sync.key')), false);
    await ok(b, ['add'], 'back from b');
    const seen = await status(a);
    assert.equal(seen.key_store, 'keyring');
    assert.equal(seen.last_error, null);
    assert.deepEqual(await texts(a), ['back from b', 'kept by the keyring']);
  });
});
