// The paste after a choice, on a real X server: real terminals from Debian
// receive the entry with the key each pastes with, keys typed right after a
// choice reach the target after the pasted text, a window id handed to
// another client gets nothing, and the shortcut follows a keyboard layout
// change.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  startDesktop,
  startSession,
  startProcess,
  stopProcess,
  testWithin,
  invoke,
  panelMapState,
  waitFor,
  sleep,
  repoRoot,
} from './harness.mjs';

const python = '/usr/bin/python3';
const support = join(repoRoot, 'tests', 'e2e', 'support');
const scratch = mkdtempSync(join(tmpdir(), 'orvane-paste-'));

let desktop;
let session;
let driver;

before(async () => {
  desktop = await startDesktop();
  session = await startSession(desktop);
  driver = session.driver;
  await waitFor(() => desktop.log().includes('global shortcut: Super+V'), { what: 'the shortcut to be registered' });
});

after(async () => {
  await session?.stop();
  await desktop?.stop();
});

async function run(command, ...args) {
  const child = startProcess(command, args, { env: desktop.env });
  await waitFor(() => child.exitCode !== null || child.signalCode !== null, { what: `${command} ${args.join(' ')}` });
  assert.equal(child.exitCode, 0, `${command} ${args.join(' ')}: ${child.output}`);
  return child.output;
}
const xdotool = (...args) => run('xdotool', ...args);

async function ok(cmd, args = {}) {
  const answer = await invoke(driver, cmd, args);
  assert.equal(answer.error, undefined, `${cmd}: ${answer.error}`);
  return answer.ok;
}

async function waitForMapState(state) {
  await waitFor(async () => (await panelMapState(desktop)) === state, { what: `the panel to be ${state}` });
}

async function hidePanel() {
  if ((await panelMapState(desktop)) === 'IsViewable') await xdotool('key', 'super+v');
  await waitForMapState('IsUnMapped');
}

// Focuses `windowId` as the user would, then opens the panel over it.
async function openPanelOver(windowId) {
  await hidePanel();
  await xdotool('windowfocus', '--sync', windowId);
  await xdotool('key', 'super+v');
  await waitForMapState('IsViewable');
}

// What the page does after a choice that pastes.
async function choose(text) {
  await ok('copy_to_clipboard', { content: text, contentType: 'text' });
  await ok('paste_into_previous_window');
  await waitForMapState('IsUnMapped');
}

async function recorder(args) {
  const child = startProcess(python, [join(support, 'key_recorder.py'), ...args], { env: desktop.env });
  const ready = await waitFor(() => /ready (0x[0-9a-f]+)/.exec(child.output), { what: `the recorder; ${child.output}` });
  return { child, id: ready[1] };
}

// A terminal whose shell writes what it receives to a file, byte by byte.
const terminals = [
  { name: 'xterm', key: 'Shift+Insert', start: (script) => ['xterm', ['-e', 'sh', '-c', script]] },
  // sakura takes its command as one string, split as a shell would.
  { name: 'sakura', key: 'Ctrl+Shift+V', start: (script) => ['sakura', ['-x', `sh -c "${script}"`]] },
];

for (const terminal of terminals) {
  testWithin(`${terminal.name} receives the paste`, async () => {
    const out = join(scratch, `${terminal.name}.out`);
    const script = `stty -icanon -echo min 1 time 0; exec cat > '${out}'`;
    const [command, args] = terminal.start(script);
    const child = startProcess(command, args, { env: desktop.env });
    try {
      const found = await waitFor(async () => {
        const ids = await run('xdotool', 'search', '--onlyvisible', '--pid', String(child.pid)).catch(() => '');
        return ids.trim().split(/\s+/).filter(Boolean).at(-1);
      }, { timeout: 20000, what: `${terminal.name}'s window` });
      await waitFor(() => existsSync(out), { what: `${terminal.name}'s shell to start` });
      const text = `pasted into ${terminal.name} ${Date.now()}`;
      await openPanelOver(found);
      await choose(text);
      await waitFor(() => readFileSync(out, 'utf8').includes(text), {
        what: `${terminal.name} to receive the paste; it has: ${JSON.stringify(readFileSync(out, 'utf8'))}`,
      });
      assert.match(desktop.log(), new RegExp(`keys=${terminal.key.replaceAll('+', '\\+')} terminal=true`));
      // Not ^V nor a literal next key: exactly the text.
      assert.equal(readFileSync(out, 'utf8'), text);
    } finally {
      await stopProcess(child);
    }
  }, 90000);
}

testWithin('text typed right after the choice arrives after the paste', async () => {
  const { child, id } = await recorder(['OrvaneTestEntry', '--slow-paste']);
  try {
    await openPanelOver(id);
    await ok('copy_to_clipboard', { content: 'the entry', contentType: 'text' });
    const holds = desktop.log().split('\n').filter((l) => l.startsWith('paste: typing held')).length;
    const pasted = invoke(driver, 'paste_into_previous_window');
    await waitFor(() => desktop.log().split('\n').filter((l) => l.startsWith('paste: typing held')).length > holds, {
      what: 'the paste to hold typing',
    });
    await xdotool('type', '--delay', '20', 'xyz');
    assert.equal((await pasted).error, undefined);
    await waitFor(() => /^key z -$/m.test(child.output), { what: `the typed keys to arrive; ${child.output}` });
    const lines = child.output.split('\n');
    const pasteLine = lines.indexOf('pasted the entry');
    assert.ok(pasteLine >= 0, `the entry was not pasted: ${child.output}`);
    for (const key of ['x', 'y', 'z']) {
      assert.ok(lines.indexOf(`key ${key} -`) > pasteLine, `"${key}" arrived before the pasted text: ${child.output}`);
    }
    assert.ok(lines.indexOf('key x -') < lines.indexOf('key y -') && lines.indexOf('key y -') < lines.indexOf('key z -'),
      `the typed keys came out of order: ${child.output}`);
  } finally {
    await stopProcess(child);
  }
});

testWithin('in a real GTK entry, words typed right after the choice follow the pasted text', async () => {
  const entry = startProcess(join(repoRoot, 'build', 'paste-test-entry'), [], { env: desktop.env });
  try {
    const id = (await waitFor(() => /ready (0x[0-9a-f]+)/.exec(entry.output), { what: 'the GTK entry' }))[1];
    await openPanelOver(id);
    await ok('copy_to_clipboard', { content: 'the entry', contentType: 'text' });
    const holds = desktop.log().split('\n').filter((l) => l.startsWith('paste: typing held')).length;
    const pasted = invoke(driver, 'paste_into_previous_window');
    await waitFor(() => desktop.log().split('\n').filter((l) => l.startsWith('paste: typing held')).length > holds, {
      what: 'the paste to hold typing',
    });
    await xdotool('type', '--delay', '10', ' and then');
    assert.equal((await pasted).error, undefined);
    await waitFor(() => / and then$/m.test(entry.output), { what: `the typed words to arrive; ${entry.output}` });
    const last = entry.output.trim().split('\n').at(-1);
    assert.match(last, /^text \d+ the entry and then$/, `the entry reads: ${last}`);
  } finally {
    await stopProcess(entry);
  }
});

testWithin('a window id handed to another client since the show gets no paste', async () => {
  const first = await recorder(['OrvaneFirstClient']);
  await openPanelOver(first.id);
  await stopProcess(first.child);
  // The X server gives the freed id range to the next client.
  const second = await recorder(['OrvaneSecondClient']);
  try {
    assert.equal(second.id, first.id, 'the X server did not reuse the id; the case shows nothing');
    await choose('not for the newcomer');
    await waitFor(() => /paste: window 0x[0-9a-f]+ now belongs to another client/.test(desktop.log()), {
      what: 'the log to name the other client',
    });
    await sleep(300);
    assert.doesNotMatch(second.child.output, /^key v/m, `the newcomer received the paste key: ${second.child.output}`);
  } finally {
    await stopProcess(second.child);
  }
});

testWithin('the shortcut follows a keyboard layout change', async () => {
  await hidePanel();
  await run('setxkbmap', 'us', '-variant', 'dvorak');
  try {
    await waitFor(() => /global shortcut: Super\+V grabbed again on key \d+/.test(desktop.log()), {
      what: 'the shortcut to be grabbed again',
    });
    // xdotool types the key that gives "v" in the layout now in use.
    await xdotool('key', 'super+v');
    await waitForMapState('IsViewable');
    await sleep(300);
    await xdotool('key', 'super+v');
    await waitForMapState('IsUnMapped');
  } finally {
    await run('setxkbmap', 'us');
  }
  await waitFor(() => desktop.log().split('\n').filter((l) => l.includes('grabbed again on key')).length >= 2, {
    what: 'the shortcut to be grabbed again after the layout came back',
  });
  await xdotool('key', 'super+v');
  await waitForMapState('IsViewable');
});
