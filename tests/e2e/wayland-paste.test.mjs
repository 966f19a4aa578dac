// Pasting into Wayland applications on a compositor with a virtual keyboard
// (a private headless sway): a small Wayland application of the suite holds
// the focus and logs the keys it receives. `orvane toggle`, Down, Enter: the
// entry lands on the clipboard (wl-paste) and the application receives the
// paste key, Ctrl+Shift+V when its app id names a terminal.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import webdriver from 'selenium-webdriver';
import {
  startDesktop, startSession, startProcess, stopProcess, waitFor, testWithin, repoRoot, panelMapState, uniqueText,
} from './harness.mjs';
import { runCli } from './cli.mjs';
import { historyRows, pressKeys, searchField } from './panel.mjs';
import { startSway } from './sway.mjs';

const { Key } = webdriver;
const keyLogger = join(repoRoot, 'build', 'tests', 'platform', 'wayland_keys', 'wayland_key_logger');

let desktop;
let sway;
let session;

before(async () => {
  desktop = await startDesktop();
  sway = await startSway(desktop.dir);
  Object.assign(desktop.env, { WAYLAND_DISPLAY: sway.socket, XDG_SESSION_TYPE: 'wayland', XDG_CURRENT_DESKTOP: 'sway' });
  session = await startSession(desktop);
  await waitFor(() => desktop.log().includes('wayland keys: virtual keyboard ready'), {
    what: 'the virtual keyboard',
  });
});

after(async () => {
  await session?.stop();
  if (sway) await stopProcess(sway.process);
  await desktop?.stop();
});

// A Wayland window with `appId` that has the keyboard focus.
async function focusedApplication(appId) {
  const child = startProcess(keyLogger, [appId], { env: desktop.env });
  await waitFor(() => child.output.includes('focus\n'), { what: `${appId} to get the focus; it said: ${child.output}` });
  return child;
}

async function add(text) {
  const added = await runCli(desktop.env, ['add'], { input: text });
  assert.equal(added.code, 0, added.stderr);
}

// Shows the panel the way a compositor binding does, once the rows are in.
async function toggleWith(labels) {
  const shown = await runCli(desktop.env, ['toggle']);
  assert.equal(shown.code, 0, shown.stderr);
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
  await waitFor(async () => {
    const rows = (await historyRows(session.driver)).map((row) => row.label);
    return labels.every((label, i) => rows[i] === label);
  }, { what: `the rows ${labels.join(', ')} on top` });
}


testWithin('toggle, Down, Enter pastes the second entry into the focused Wayland application with Ctrl+V', async () => {
  const editor = await focusedApplication('org.example.Editor');
  try {
    const wanted = uniqueText('pasted on wayland');
    const newer = uniqueText('newer');
    await add(wanted);
    await add(newer);
    await toggleWith([newer, wanted]);
    await pressKeys(session.driver, Key.ARROW_DOWN);
    await pressKeys(session.driver, Key.ENTER);
    await waitFor(() => editor.output.includes('paste ctrl=1 shift=0'), {
      what: `the paste key in the editor; it saw: ${editor.output}`,
    });
    const pasted = startProcess('wl-paste', ['--no-newline'], { env: desktop.env });
    await waitFor(() => pasted.exitCode !== null, { what: 'wl-paste' });
    assert.equal(pasted.output, wanted);
    assert.match(desktop.log(), /paste: window 0x[0-9a-f]+ class=org\.example\.Editor keys=Ctrl\+V terminal=false/);
  } finally {
    await stopProcess(editor);
  }
});

// Shows the panel with the entry `text` alone, found by searching for it (a
// pick before may still be moving its own entry to the top).
async function showWith(text) {
  const shown = await runCli(desktop.env, ['toggle']);
  assert.equal(shown.code, 0, shown.stderr);
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
  await searchField(session.driver).sendKeys(text);
  await waitFor(async () => {
    const rows = (await historyRows(session.driver)).map((row) => row.label);
    return rows.length === 1 && rows[0] === text;
  }, { what: `the row ${text} alone` });
}

async function pick(text) {
  await showWith(text);
  await pressKeys(session.driver, Key.ENTER);
}

testWithin('a window whose app id names a terminal receives Ctrl+Shift+V', async () => {
  const terminal = await focusedApplication('foot');
  try {
    const wanted = uniqueText('for the terminal');
    await add(wanted);
    await pick(wanted);
    await waitFor(() => terminal.output.includes('paste ctrl=1 shift=1'), {
      what: `Ctrl+Shift+V in the terminal; it saw: ${terminal.output}`,
    });
  } finally {
    await stopProcess(terminal);
  }
});

testWithin('the window the panel was opened over gets the focus back before the paste', async () => {
  const first = await focusedApplication('org.example.First');
  let second;
  try {
    const wanted = uniqueText('back to the first window');
    await add(wanted);
    await showWith(wanted);
    // Another window takes the focus while the panel is open (the panel
    // itself runs on another X server here, so sway moves no focus for it).
    second = await focusedApplication('org.example.Second');
    await waitFor(() => first.output.includes('unfocus'), { what: 'the first window to lose the focus' });
    await pressKeys(session.driver, Key.ENTER);
    await waitFor(() => first.output.includes('paste ctrl=1 shift=0'), {
      what: `the paste key in the first window; it saw: ${first.output}`,
    });
    assert.doesNotMatch(second.output, /paste/);
  } finally {
    await stopProcess(second);
    await stopProcess(first);
  }
});

testWithin('a window closed while the panel is open gets nothing, and nothing else does', async () => {
  const other = await focusedApplication('org.example.Other');
  const closing = await focusedApplication('org.example.Closing');
  try {
    const wanted = uniqueText('for a closed window');
    await add(wanted);
    await showWith(wanted);
    await stopProcess(closing);
    await pressKeys(session.driver, Key.ENTER);
    await waitFor(() => /paste: window 0x[0-9a-f]+ has gone; nothing pasted/.test(desktop.log()), {
      what: 'the log to say the window has gone',
    });
    assert.doesNotMatch(other.output, /paste/);
  } finally {
    await stopProcess(closing);
    await stopProcess(other);
  }
});

testWithin('without a shortcut portal the Shortcut row names the line for sway', async () => {
  const state = await waitFor(async () => {
    const answer = await session.driver.executeAsyncScript(
      `const done = arguments[0];
       window.webkit.messageHandlers.orvane.postMessage({ cmd: 'plugin:global-shortcut|is_registered', args: {} })
         .then(done, (e) => done({ failed: String(e) }));`);
    return answer?.compositor_line ? answer : null;
  }, { timeout: 20000, what: 'the compositor line in the shortcut state' });
  assert.equal(state.compositor_line, 'bindsym Mod4+v exec orvane toggle');
  assert.equal(state.registered, false);
  assert.equal(state.paste_unavailable, undefined);
});
