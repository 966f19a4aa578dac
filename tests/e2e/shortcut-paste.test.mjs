// The global shortcut and pasting into the window the user came from, on a
// real X server: the shortcut is pressed with xdotool, another client holds
// a combination, and small windows of the test suite record the keys they
// receive and paste what CLIPBOARD holds.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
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

// python3-xlib comes from Debian, so the system interpreter runs the helpers.
const python = '/usr/bin/python3';
const support = join(repoRoot, 'tests', 'e2e', 'support');

let desktop;
let session;
let driver;
// ORVANE_E2E_WM=openbox runs the suite under a window manager, which keeps
// _NET_ACTIVE_WINDOW and moves the focus itself.
let windowManager;

before(async () => {
  desktop = await startDesktop();
  if (process.env.ORVANE_E2E_WM === 'openbox') {
    windowManager = startProcess('openbox', ['--sm-disable'], { env: desktop.env });
    await sleep(1000);
  }
  session = await startSession(desktop);
  driver = session.driver;
  await waitFor(() => desktop.log().includes('global shortcut: Super+V'), { what: 'the shortcut to be registered' });
});

after(async () => {
  await session?.stop();
  await stopProcess(windowManager);
  await desktop?.stop();
});

function xdotool(...args) {
  const child = startProcess('xdotool', args, { env: desktop.env });
  return waitFor(() => child.exitCode !== null || child.signalCode !== null, { what: `xdotool ${args.join(' ')}` }).then(
    () => assert.equal(child.exitCode, 0, `xdotool ${args.join(' ')}: ${child.output}`),
  );
}

async function ok(cmd, args = {}) {
  const answer = await invoke(driver, cmd, args);
  assert.equal(answer.error, undefined, `${cmd}: ${answer.error}`);
  return answer.ok;
}

// Starts a helper script and waits for its first line.
async function helper(script, args, firstLine) {
  const child = startProcess(python, [join(support, script), ...args], { env: desktop.env });
  await waitFor(() => firstLine.test(child.output), { what: `${script} to start; output: ${child.output}` });
  return child;
}

async function waitForMapState(state) {
  await waitFor(async () => (await panelMapState(desktop)) === state, { what: `the panel to be ${state}` });
}

// Waits until the panel is hidden (pressing the shortcut when it is shown).
async function hidePanelWith(keys) {
  if ((await panelMapState(desktop)) === 'IsViewable') await xdotool('key', keys);
  await waitForMapState('IsUnMapped');
}

testWithin('Super+V, the seeded shortcut, shows the panel and hides it again', async () => {
  await hidePanelWith('super+v');
  await xdotool('key', 'super+v');
  await waitForMapState('IsViewable');
  // Past the grace period after a show, the same combination hides it.
  await sleep(300);
  await xdotool('key', 'super+v');
  await waitForMapState('IsUnMapped');
  // Ctrl+Shift+V stays the terminals' paste key: it was never grabbed.
  const state = await ok('plugin:global-shortcut|is_registered');
  assert.deepEqual(state, { shortcut: 'Super+V', registered: true, error: null });
});

testWithin('a new combination takes effect at once; one held by another client is refused and the old one stays', async () => {
  const changed = await ok('plugin:global-shortcut|register', { shortcut: 'Ctrl+Alt+K' });
  assert.deepEqual(changed, { shortcut: 'Ctrl+Alt+K', registered: true, error: null });
  await xdotool('key', 'ctrl+alt+k');
  await waitForMapState('IsViewable');
  await sleep(300);
  await xdotool('key', 'ctrl+alt+k');
  await waitForMapState('IsUnMapped');
  // Super+V is free again: pressing it does nothing here.
  await xdotool('key', 'super+v');
  await sleep(400);
  assert.equal(await panelMapState(desktop), 'IsUnMapped');

  const holder = await helper('hold_key.py', ['ctrl', 'alt', 'j'], /held|refused/);
  try {
    assert.match(holder.output, /held/);
    const refused = await invoke(driver, 'plugin:global-shortcut|register', { shortcut: 'Ctrl+Alt+J' });
    assert.equal(refused.error, 'Ctrl+Alt+J is in use by another application');
    const state = await ok('plugin:global-shortcut|is_registered');
    assert.deepEqual(state, { shortcut: 'Ctrl+Alt+K', registered: true, error: null });
    await xdotool('key', 'ctrl+alt+k');
    await waitForMapState('IsViewable');
    await sleep(300);
    await xdotool('key', 'ctrl+alt+k');
    await waitForMapState('IsUnMapped');
  } finally {
    await stopProcess(holder);
  }

  const off = await ok('plugin:global-shortcut|unregister');
  assert.deepEqual(off, { shortcut: null, registered: false, error: null });
  await xdotool('key', 'ctrl+alt+k');
  await sleep(400);
  assert.equal(await panelMapState(desktop), 'IsUnMapped');
  await ok('plugin:global-shortcut|register', { shortcut: 'CmdOrCtrl+Shift+V' });
});

// Shows the panel over the recorder with the shortcut, copies `text` and
// pastes the way the page does after a choice.
// `whileHolding`: a key still held down when the paste is typed.
async function chooseAndPaste(text, whileHolding = null) {
  await hidePanelWith('super+v');
  await xdotool('key', 'super+v');
  await waitForMapState('IsViewable');
  await ok('copy_to_clipboard', { content: text, contentType: 'text' });
  if (whileHolding) await xdotool('keydown', whileHolding);
  try {
    await ok('paste_into_previous_window');
  } finally {
    if (whileHolding) await xdotool('keyup', whileHolding);
  }
  await waitForMapState('IsUnMapped');
}

testWithin('choosing an entry pastes it into the window that had the focus, with Ctrl+V', async () => {
  const recorder = await helper('key_recorder.py', ['OrvaneTestEntry'], /ready/);
  try {
    // The Alt of Alt+digit is still held when the paste is typed.
    await chooseAndPaste('pasted by orvane', 'alt');
    await waitFor(() => recorder.output.includes('pasted pasted by orvane'), {
      what: `the recorder to paste; it saw: ${recorder.output}`,
    });
    assert.match(recorder.output, /^key v ctrl$/m);
  } finally {
    await stopProcess(recorder);
  }
});

testWithin('a terminal receives Ctrl+Shift+V, and a window gone since the show receives nothing', async () => {
  const terminal = await helper('key_recorder.py', ['Sakura'], /ready/);
  try {
    await chooseAndPaste('for the terminal');
    await waitFor(() => terminal.output.includes('pasted for the terminal'), {
      what: `the terminal to paste; it saw: ${terminal.output}`,
    });
    assert.match(terminal.output, /^key v ctrl\+shift$/m);
  } finally {
    await stopProcess(terminal);
  }

  // xterm has no clipboard paste key: the entry goes on PRIMARY as well, and
  // Shift+Insert pastes it.
  const xterm = await helper('key_recorder.py', ['XTerm'], /ready/);
  try {
    await chooseAndPaste('for the xterm');
    await waitFor(() => xterm.output.includes('pasted for the xterm'), {
      what: `the xterm stand-in to paste PRIMARY; it saw: ${xterm.output}`,
    });
    assert.match(xterm.output, /^key Insert shift$/m);
    // Marked as our own, so the Wayland watcher of selected text, which
    // cannot see the owner, never keeps it again.
    const targets = startProcess('xclip', ['-o', '-selection', 'primary', '-t', 'TARGETS'], { env: desktop.env });
    await waitFor(() => targets.exitCode !== null, { what: "xclip to list PRIMARY's targets" });
    assert.match(targets.output, /^application\/x-orvane-own-selection$/m);
    assert.match(targets.output, /^UTF8_STRING$/m);
  } finally {
    await stopProcess(xterm);
  }

  const gone = await helper('key_recorder.py', ['OrvaneGone'], /ready/);
  await hidePanelWith('super+v');
  await xdotool('key', 'super+v');
  await waitForMapState('IsViewable');
  await stopProcess(gone);
  await ok('paste_into_previous_window');
  await waitForMapState('IsUnMapped');
  await waitFor(() => /paste: window 0x[0-9a-f]+ has gone; nothing pasted/.test(desktop.log()), {
    what: 'the log to say the window has gone',
  });
});
