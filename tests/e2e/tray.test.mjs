// The tray icon in the real application: a stand-in panel (a
// StatusNotifierWatcher of our own) on a private bus, clicks sent as the
// desktop would send them, the panel window checked with xwininfo.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { symlinkSync, writeFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, startProcess, stopProcess, waitFor, deadline, binary, repoRoot, panelWindowInfo } from './harness.mjs';

const watcherBinary = join(repoRoot, 'build', 'sni-test-watcher');

let desktop;
let watcher;
let app;
let itemName;

async function windowInfo() {
  const text = await panelWindowInfo(desktop.env);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)[1]);
  return {
    mapped: /Map State: IsViewable/.test(text),
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
  };
}

function callItem(method, x, y) {
  execFileSync('gdbus', ['call', '--session', '--dest', itemName, '--object-path', '/StatusNotifierItem',
    '--method', `org.kde.StatusNotifierItem.${method}`, String(x), String(y)], { env: desktop.env, stdio: 'ignore' });
}

const logLines = () => desktop.log().split('\n').filter(Boolean);

before(async () => {
  desktop = await startDesktop();
  watcher = startProcess(watcherBinary, [], { env: desktop.env, stdio: ['pipe', 'pipe', 'pipe'] });
  await waitFor(() => watcher.output.includes('ready'), { what: 'the test watcher' });
  app = startProcess(binary, [], { env: desktop.env });
  const line = await waitFor(() => /registered (\S+)/.exec(watcher.output), { timeout: 20000, what: 'the tray item to register' });
  itemName = line[1];
});

after(async () => {
  await stopProcess(app);
  watcher?.stdin.end();
  await stopProcess(watcher);
  await desktop?.stop();
});

test('the tray item registers under the process id', () => {
  assert.equal(itemName, `org.kde.StatusNotifierItem-${app.pid}-1`);
  assert.ok(logLines().includes(`setup_tray pid=${app.pid}`));
});

test('a left click shows the panel under the point, placed and sized, with its log lines in order', async () => {
  const before = logLines().length;
  callItem('Activate', 1500, 10);
  await waitFor(async () => (await windowInfo()).mapped, { what: 'the panel to be mapped' });
  const info = await waitFor(async () => {
    const i = await windowInfo();
    return i.width === 1368 ? i : null;
  }, { what: 'the panel to take its width' });
  // The icon's centre sits 1028 px from the window's left edge, limited to the screen.
  // The icon's centre (the point) sits 1028 px from the window's left edge;
  // the window hangs below the icon's box, which is 34 px high.
  assert.equal(info.x, 1500 - 1028);
  assert.equal(info.y, 34);
  assert.equal(info.height, 1080 - 34);
  const lines = logLines().slice(before);
  const order = ['tray_click id="orvane-tray" button=Left', 'toggle_window: WINDOW_VISIBLE=false', 'monitor_score', 'position_window click=(1500,10)', 'show_panel_window: window.show + set_focus'];
  let at = 0;
  for (const expected of order) {
    const found = lines.findIndex((l, i) => i >= at && l.startsWith(expected));
    assert.ok(found >= 0, `missing or out of order: ${expected}\n${lines.join('\n')}`);
    at = found + 1;
  }
});

test('a second left click hides the panel', async () => {
  callItem('Activate', 1500, 10);
  await waitFor(async () => !(await windowInfo()).mapped, { what: 'the panel to be unmapped' });
  assert.ok(logLines().includes('toggle_window: hiding panel'));
});

test('a middle click only writes its log line', async () => {
  const before = logLines().length;
  callItem('SecondaryActivate', 10, 10);
  await waitFor(() => logLines().slice(before).some((l) => l.includes('button=Middle')), { what: 'the middle-click line' });
  assert.equal((await windowInfo()).mapped, false);
});

test('a press in another application hides a visible panel', async () => {
  const other = startProcess('xmessage', ['-geometry', '200x100+20+700', 'another application'], { env: desktop.env });
  try {
    await waitFor(() => {
      try {
        return /IsViewable/.test(execFileSync('xwininfo', ['-name', 'xmessage'], { env: desktop.env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
      } catch {
        return false;
      }
    }, { what: 'the other window' });
    callItem('Activate', 1500, 10);
    await waitFor(async () => (await windowInfo()).mapped, { what: 'the panel to be mapped' });
    // Past the 100 ms grace after the show.
    await new Promise((r) => setTimeout(r, 300));
    execFileSync('xdotool', ['mousemove', '60', '740', 'click', '1'], { env: desktop.env });
    await waitFor(async () => !(await windowInfo()).mapped, { what: 'the panel to hide after the outside press' });
    assert.ok(logLines().includes('global_click_outside: hiding panel'));
  } finally {
    await stopProcess(other);
  }
});

test('a right click ends the process with status 0', async () => {
  callItem('ContextMenu', 1500, 10);
  const result = await deadline(app.exited, 10000, 'the process to exit after a right click');
  assert.deepEqual(result, { code: 0, signal: null });
});

test('a symbolic link planted at the log path is never written through', async () => {
  const target = join(desktop.dir, 'victim.txt');
  writeFileSync(target, 'precious\n');
  const link = join(desktop.dir, 'planted.log');
  symlinkSync(target, link);
  const second = startProcess(binary, [], { env: { ...desktop.env, ORVANE_DEBUG_LOG: link } });
  try {
    await waitFor(() => watcher.output.includes(`StatusNotifierItem-${second.pid}-1`), { what: 'the second run to start' });
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(readFileSync(target, 'utf8'), 'precious\n');
  } finally {
    await stopProcess(second);
  }
});
