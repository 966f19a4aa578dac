// The application shell: the page loads hidden, commands are routed and
// refused as they should be, and the page never leaves our own scheme.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, startSession, invoke, waitFor, sleep, panelWindowInfo } from './harness.mjs';

let desktop;
let session;

before(async () => {
  desktop = await startDesktop();
  session = await startSession(desktop);
});

after(async () => {
  await session?.stop();
  await desktop?.stop();
});

test('the page is loaded from our scheme while the window is hidden', async () => {
  const { driver } = session;
  const url = await driver.getCurrentUrl();
  assert.match(url, /^orvane:\/\/app\//);
  // React renders a moment after the document has loaded.
  await waitFor(
    async () => driver.executeScript('return document.getElementById("root").childElementCount > 0'),
    { what: 'the page to render into #root' },
  );
  const state = await driver.executeScript(
    'return [document.visibilityState, document.getElementById("root").childElementCount > 0]',
  );
  assert.deepEqual(state, ['hidden', true]);
});

test('hide_window answers null', async () => {
  assert.deepEqual(await invoke(session.driver, 'hide_window', {}), { ok: null });
});

test('an unknown command is refused', async () => {
  const answer = await invoke(session.driver, 'no_such_command', {});
  assert.match(answer.error, /no_such_command not found/);
});

test('shell commands outside the permission table are refused', async () => {
  for (const cmd of ['plugin:clipboard-manager|clear', 'plugin:window|set_always_on_top', 'plugin:nothing|x', 'plugin:']) {
    const answer = await invoke(session.driver, cmd, {});
    assert.match(answer.error ?? '', /not allowed/, cmd);
  }
});

test('a permitted facility that Orvane does not provide says so', async () => {
  const answer = await invoke(session.driver, 'plugin:opener|open_url', { url: 'https://example.org' });
  assert.match(answer.error, /not available/);
});

test('argument errors are answered before a command runs', async () => {
  const answer = await invoke(session.driver, 'copy_to_clipboard', { content: 'x' });
  assert.match(answer.error, /contentType/);
  const bad = await invoke(session.driver, 'copy_image_to_clipboard', { content: '', width: 1.5, height: 0 });
  assert.match(bad.error, /width/);
});

test('malformed messages get a clear error', async () => {
  const { driver } = session;
  const answer = await driver.executeAsyncScript(`const done = arguments[0];
    window.webkit.messageHandlers.orvane.postMessage(42).then((v) => done({ ok: v }), (e) => done({ error: String(e.message ?? e) }));`);
  assert.match(answer.error, /malformed/);
});

test('navigating to an external address does not happen', async () => {
  const { driver } = session;
  await driver.executeScript('window.location.href = "http://127.0.0.1:9/elsewhere"');
  await sleep(500);
  assert.match(await driver.getCurrentUrl(), /^orvane:\/\/app\//);
  await driver.executeScript('window.open("http://127.0.0.1:9/popup")');
  await sleep(300);
  assert.equal((await driver.getAllWindowHandles()).length, 1);
});

test('no window is mapped at start', async () => {
  await waitFor(() => desktop.log().includes('setup_tray pid='), { what: 'setup_tray log line' });
  const info = await panelWindowInfo(desktop.env);
  assert.match(info, /Map State: IsUnMapped/);
});

test('the page reaches the SQL bridge, which creates the database with its schema', async () => {
  const { driver } = session;
  assert.deepEqual(await invoke(driver, 'plugin:sql|load', { db: 'sqlite:orvane.db' }), { ok: 'sqlite:orvane.db' });
  const rows = await invoke(driver, 'plugin:sql|select', {
    db: 'sqlite:orvane.db',
    query: 'SELECT value FROM settings WHERE key = $1',
    values: ['history_limit'],
  });
  assert.deepEqual(rows, { ok: [{ value: '500' }] });
  const mode = statSync(join(desktop.env.ORVANE_CONFIG_DIR, 'orvane.db')).mode & 0o777;
  assert.equal(mode, 0o600);
});
