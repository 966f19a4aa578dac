// Orvane on a Wayland desktop whose compositor offers data control: a
// private headless sway beside the X server the window runs on. Copies made
// with wl-copy are captured, choosing an entry puts it where wl-paste finds
// it, the clipboard outlives wl-copy, and a secret-hinted copy is left out.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { writeFileSync } from 'node:fs';
import {
  startDesktop, startSession, stopProcess, sqlSelect, invoke, waitFor, deadline, repoRoot,
  testWithin, solidPng,
} from './harness.mjs';
import { startSway } from './sway.mjs';

let desktop;
let sway;
let session;
const owners = new Set();

function run(command, args, { input, ms = 5000 } = {}) {
  return deadline(
    new Promise((resolveRun, reject) => {
      const child = spawn(command, args, { env: desktop.env, stdio: ['pipe', 'pipe', 'pipe'] });
      const out = [];
      let err = '';
      child.stdout.on('data', (d) => out.push(d));
      child.stderr.on('data', (d) => (err += d));
      child.on('error', reject);
      child.on('exit', (code) => (code === 0 ? resolveRun(Buffer.concat(out))
        : reject(new Error(`${command} exited with code ${code}: ${err.trim()}`))));
      // A command that does not read its input (wl-paste) may be gone
      // before the pipe is written to; its exit code says how it went.
      child.stdin.on('error', () => {});
      child.stdin.end(input ?? '');
    }),
    ms,
    `${command} ${args.join(' ')}`,
  );
}

// wl-copy kept in the foreground, so the pid we hold is the owner.
function wlCopy(data, type, { primary = false } = {}) {
  const child = spawn('wl-copy', ['--foreground', ...(primary ? ['--primary'] : []), ...(type ? ['--type', type] : [])], {
    env: desktop.env, stdio: ['pipe', 'ignore', 'ignore'],
  });
  child.exited = new Promise((r) => child.on('exit', r));
  owners.add(child);
  child.stdin.end(data);
  return child;
}

async function kill(child) {
  child.kill('SIGKILL');
  await child.exited;
  owners.delete(child);
}

const paste = (type) => run('wl-paste', ['--no-newline', ...(type ? ['--type', type] : [])]);

async function storedRow(where, values) {
  return waitFor(async () => (await sqlSelect(session.driver,
    `SELECT id, content, content_type FROM clipboard_history WHERE ${where}`, values))[0],
  { timeout: 15000, what: `a row where ${where}` });
}

before(async () => {
  desktop = await startDesktop();
  sway = await startSway(desktop.dir);
  desktop.env.WAYLAND_DISPLAY = sway.socket;
  session = await startSession(desktop);
});

after(async () => {
  for (const child of [...owners]) await kill(child);
  await session?.stop();
  if (sway) await stopProcess(sway.process);
  await desktop?.stop();
});

testWithin('Orvane watches the clipboard through data control', async () => {
  await waitFor(() => desktop.log().includes('clipboard: Wayland data control'), {
    what: 'the log line naming the Wayland clipboard',
  });
});

testWithin('a text copied with wl-copy is stored', async () => {
  wlCopy('copied in a Wayland application');
  const row = await storedRow('content = $1', ['copied in a Wayland application']);
  assert.equal(row.content_type, 'text');
});

testWithin('a PNG copied with wl-copy is stored as an image', async () => {
  wlCopy(solidPng(12, 7, [200, 40, 90]), 'image/png');
  const row = await storedRow("content_type = 'image' AND preview IS NOT NULL", []);
  assert.ok(row.content.length > 0);
});

testWithin('choosing an entry puts it where wl-paste finds it', async () => {
  const answer = await invoke(session.driver, 'copy_to_clipboard', {
    content: 'chosen from the history', contentType: 'text',
  });
  assert.deepEqual(answer, { ok: null });
  assert.equal((await paste()).toString(), 'chosen from the history');
});

testWithin('the clipboard outlives the application that copied', async () => {
  const copier = wlCopy('kept after wl-copy quits');
  await storedRow('content = $1', ['kept after wl-copy quits']);
  await kill(copier);
  await waitFor(async () => (await paste().catch(() => Buffer.alloc(0))).toString() === 'kept after wl-copy quits', {
    timeout: 5000, what: 'the clipboard to be offered again',
  });
});

testWithin('a copy marked secret is not stored', async () => {
  const owner = spawn(join(repoRoot, 'build', 'tests', 'platform', 'wayland_clipboard', 'wayland_test_owner'),
    ['text/plain;charset=utf-8:hunter2-secret', 'x-kde-passwordManagerHint:secret'],
    { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
  owner.exited = new Promise((r) => owner.on('exit', r));
  owners.add(owner);
  // The monitor logs what it decided about each change: the secret copy
  // was read and left out, not merely never polled.
  await waitFor(() => desktop.log().includes(': skipped as secret'), {
    timeout: 15000, what: 'the monitor to skip the copy as secret',
  });
  wlCopy('after the secret');
  await storedRow('content = $1', ['after the secret']);
  const secrets = await sqlSelect(session.driver, "SELECT id FROM clipboard_history WHERE content LIKE '%hunter2%'");
  assert.deepEqual(secrets, []);
});

// An owner offering several types at once (each value through a file, as
// they hold line ends), stopped by its pid at the end.
function offerTypes(types) {
  const args = Object.entries(types).map(([type, value], i) => {
    const file = join(desktop.dir, `offer-${process.pid}-${i}-${Date.now()}`);
    writeFileSync(file, value);
    return `${type}:@${file}`;
  });
  const owner = spawn(join(repoRoot, 'build', 'tests', 'platform', 'wayland_clipboard', 'wayland_test_owner'), args,
    { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
  owner.exited = new Promise((r) => owner.on('exit', r));
  owners.add(owner);
  return owner;
}

async function formatsOf(id) {
  const rows = await sqlSelect(session.driver, 'SELECT target, data FROM entry_formats WHERE entry_id = $1', [id]);
  return Object.fromEntries(rows.map((r) => [r.target, r.data]));
}

testWithin('formatted text and a copy of files keep their types and are offered again byte for byte', async () => {
  const cases = [
    {
      types: { 'text/html': '<b>wayland</b> rich', 'text/plain;charset=utf-8': 'wayland rich' },
      stored: ['wayland rich', 'text'],
      formats: { 'text/html': '<b>wayland</b> rich' },
      pasted: { 'text/html': '<b>wayland</b> rich', 'text/plain;charset=utf-8': 'wayland rich' },
    },
    {
      types: {
        'x-special/gnome-copied-files': 'copy\nfile:///tmp/way%20land\nfile:///tmp/two',
        'text/uri-list': 'file:///tmp/way%20land\r\nfile:///tmp/two\r\n',
        'text/plain;charset=utf-8': '/tmp/way land\n/tmp/two',
      },
      stored: ['file:///tmp/way%20land\nfile:///tmp/two', 'files'],
      formats: {
        'x-special/gnome-copied-files': 'copy\nfile:///tmp/way%20land\nfile:///tmp/two',
        'text/uri-list': 'file:///tmp/way%20land\r\nfile:///tmp/two\r\n',
      },
      pasted: {
        'x-special/gnome-copied-files': 'copy\nfile:///tmp/way%20land\nfile:///tmp/two',
        'text/uri-list': 'file:///tmp/way%20land\r\nfile:///tmp/two\r\n',
        'text/plain;charset=utf-8': '/tmp/way land\n/tmp/two',
      },
    },
  ];
  for (const c of cases) {
    const owner = offerTypes(c.types);
    const row = await storedRow('content = $1 AND content_type = $2', c.stored);
    await waitFor(async () => Object.keys(await formatsOf(row.id)).length > 0, { what: 'its formats stored' });
    assert.deepEqual(await formatsOf(row.id), c.formats);
    await kill(owner);
    // Chosen as the page chooses it: the content with its stored formats.
    const answer = await invoke(session.driver, 'copy_to_clipboard', {
      content: row.content, contentType: row.content_type, formats: await formatsOf(row.id),
    });
    assert.deepEqual(answer, { ok: null });
    for (const [type, bytes] of Object.entries(c.pasted)) {
      assert.equal((await paste(type)).toString(), bytes, type);
    }
  }
});

async function invokeOk(command, args) {
  assert.deepEqual(await invoke(session.driver, command, args), { ok: null }, command);
}

const storedLike = async (pattern) => (await sqlSelect(session.driver,
  'SELECT content FROM clipboard_history WHERE content LIKE $1 ORDER BY id', [pattern])).map((row) => row.content);

testWithin('selected text is watched through data control, and a growing selection is one entry', async () => {
  await invokeOk('set_keep_selected_text', { enabled: true });
  await waitFor(() => desktop.log().includes('watching the primary selection through Wayland data control'), {
    what: 'the selection watched through data control',
  });
  // Each step is read before the next is made, so each one meets the one
  // announced before it and must replace it.
  const words = ['one', 'two', 'three', 'four', 'five'];
  let selector;
  for (let step = 1; step <= words.length; ++step) {
    const text = `wayland selected ${words.slice(0, step).join(' ')}`;
    const next = wlCopy(text, undefined, { primary: true });
    if (selector) await kill(selector);
    selector = next;
    await storedRow('content = $1', [text]);
  }
  await kill(selector);
  assert.deepEqual(await storedLike('wayland selected%'), ['wayland selected one two three four five']);
  // The X11 watcher did not run beside it: it would have said so.
  assert.ok(!desktop.log().includes('watching the primary selection through XWayland'));
}, 90000);

testWithin('with the setting off, the primary selection is not read at all', async () => {
  await invokeOk('set_keep_selected_text', { enabled: false });
  await waitFor(() => desktop.log().includes('selected text: no longer watching the primary selection'), {
    what: 'the selection watch to stop',
  });
  const owner = spawn(join(repoRoot, 'build', 'tests', 'platform', 'wayland_clipboard', 'wayland_test_owner'),
    ['--primary', 'text/plain;charset=utf-8:selected while off'], { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
  owner.exited = new Promise((r) => owner.on('exit', r));
  owners.add(owner);
  let said = '';
  owner.stdout.on('data', (d) => (said += d));
  await waitFor(() => said.includes('ready'), { what: 'the selection owner to be ready' });
  // The only reader of the selection is gone (logged above); the owner's
  // own output shows it was never asked, while the clipboard, still
  // watched, takes a copy made after the selection.
  wlCopy('copied after selecting while off');
  await storedRow('content = $1', ['copied after selecting while off']);
  await kill(owner);
  assert.equal(said.trim(), 'ready');
  assert.deepEqual(await storedLike('selected while off'), []);
}, 60000);
