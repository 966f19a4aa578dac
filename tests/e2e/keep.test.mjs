// What the history keeps, on the real application under Xvfb: the source
// application of a copy, copies from an ignored application never read,
// the selected text kept as one entry however long the drag, and entries
// older than the kept period removed while pinned ones stay.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { invoke, repoRoot, showPanel, sqlExecute, sqlSelect, startDesktop, startProcess, startSession, stopProcess, testWithin, waitFor } from './harness.mjs';
import { runCli } from './cli.mjs';

const python = '/usr/bin/python3';
const ownerScript = join(repoRoot, 'tests', 'e2e', 'support', 'selection_owner.py');

let desktop;
let session;
const owners = [];

before(async () => {
  desktop = await startDesktop();
  session = await startSession(desktop);
  await showPanel(desktop, session.driver);
});

after(async () => {
  for (const owner of owners) await stopProcess(owner);
  await session?.stop();
  await desktop?.stop();
});

async function invokeOk(cmd, args) {
  const answer = await invoke(session.driver, cmd, args);
  assert.equal(answer.error, undefined, `${cmd}: ${answer.error}`);
}

// A test application owning `selection` ("CLIPBOARD" or "PRIMARY") with the
// window class `wmClass`; it logs each request it receives.
async function startOwner(selection, wmClass) {
  const child = startProcess(python, [ownerScript, selection, wmClass], { env: desktop.env, stdio: ['pipe', 'pipe', 'pipe'] });
  owners.push(child);
  await waitFor(() => child.output.includes('ready'), { timeout: 15000, what: `${wmClass} to start` });
  let owned = 0;
  return {
    child,
    requests: () => child.output.split('\n').filter((l) => l.startsWith('request ')).map((l) => l.slice(8)),
    async own(text) {
      owned += 1;
      child.stdin.write(`own ${text.replaceAll('\n', '\\n')}\n`);
      const line = `owned ${owned}\n`;
      await waitFor(() => child.output.includes(line), { timeout: 10000, what: `${wmClass} to own "${text}"` });
    },
  };
}

const rowsLike = (pattern) =>
  sqlSelect(
    session.driver,
    'SELECT content, (SELECT app FROM entry_source WHERE entry_id = id) AS app FROM clipboard_history WHERE content LIKE $1 ORDER BY id',
    [pattern],
  );

// The row is stored first and its source beside it a moment later.
const storedWithApp = async (pattern) => (await rowsLike(pattern)).some((row) => row.app !== null);

testWithin('a copy records its application, and a listed application is never asked for its content', async () => {
  await invokeOk('set_ignored_apps', { apps: ['OrvaneSecretKeeper'] });
  const editor = await startOwner('CLIPBOARD', 'OrvaneTestEditor');
  await editor.own('copied from the editor');
  await waitFor(() => storedWithApp('copied from the editor'), { timeout: 20000, what: 'the editor copy stored' });
  assert.deepEqual(await rowsLike('copied from the editor'), [{ content: 'copied from the editor', app: 'OrvaneTestEditor' }]);
  // The editor was read (its log shows the content's request), so the log works.
  assert.ok(editor.requests().includes('UTF8_STRING'), editor.requests().join(', '));
  const listed = JSON.parse((await runCli(desktop.env, ['list', '--json'])).stdout.toString('utf8'));
  assert.equal(listed.find((e) => e.content === 'copied from the editor')?.source_app, 'OrvaneTestEditor');

  const keeper = await startOwner('CLIPBOARD', 'OrvaneSecretKeeper');
  await keeper.own('a password');
  await waitFor(() => desktop.log().includes('skipped: copied from an ignored application'), {
    timeout: 20000,
    what: 'the monitor to decide about the ignored copy',
  });
  const contentTargets = keeper.requests().filter((t) => t !== 'TARGETS');
  assert.deepEqual(contentTargets, [], `requests seen: ${keeper.requests().join(', ')}`);
  assert.deepEqual(await rowsLike('a password'), []);
}, 90000);

testWithin('selected text growing over fifty steps is one entry', async () => {
  await invokeOk('set_keep_selected_text', { enabled: true });
  await waitFor(() => desktop.log().includes('selected text: watching the primary selection'), { what: 'the watch to start' });
  const viewer = await startOwner('PRIMARY', 'OrvaneTestViewer');
  const words = Array.from({ length: 50 }, (_, i) => `word${i}`);
  for (let step = 1; step <= words.length; ++step) await viewer.own(`chosen ${words.slice(0, step).join(' ')}`);
  const whole = `chosen ${words.join(' ')}`;
  // Captures are stored in the order announced: once the whole selection
  // is stored, every read before it has been too.
  await waitFor(() => storedWithApp(whole), { timeout: 30000, what: 'the whole selection stored' });
  assert.deepEqual(await rowsLike('chosen %'), [{ content: whole, app: 'OrvaneTestViewer' }]);

  // Off again: a new selection is not even read.
  await invokeOk('set_keep_selected_text', { enabled: false });
  const before = viewer.requests().length;
  await viewer.own('not kept');
  // The clipboard's own monitor still runs: a copy made after the selection
  // is stored, and by then the selection would have been read.
  const editor = await startOwner('CLIPBOARD', 'OrvaneTestEditor');
  await editor.own('after the selection');
  await waitFor(async () => (await rowsLike('after the selection')).length === 1, { timeout: 20000, what: 'the later copy stored' });
  assert.deepEqual(await rowsLike('not kept'), []);
  assert.equal(viewer.requests().length, before);
}, 120000);

testWithin('keep for removes the unpinned entries older than the period and keeps the pinned ones', async () => {
  const { driver } = session;
  await sqlExecute(
    driver,
    `INSERT INTO clipboard_history (content, content_hash, is_pinned, created_at) VALUES
       ('aged 10 days', 'aged-1', 0, datetime('now', 'localtime', '-10 days')),
       ('aged 10 days, pinned', 'aged-2', 1, datetime('now', 'localtime', '-10 days')),
       ('aged 2 days', 'aged-3', 0, datetime('now', 'localtime', '-2 days'))`,
  );
  await invokeOk('set_keep_history_for', { period: '7' });
  await waitFor(async () => (await rowsLike('aged 10 days')).length === 0, { timeout: 20000, what: 'the old entry removed' });
  assert.deepEqual((await rowsLike('aged %')).map((r) => r.content), ['aged 10 days, pinned', 'aged 2 days']);
  assert.deepEqual(await sqlSelect(driver, "SELECT value FROM settings WHERE key = 'keep_history_for'"), [{ value: '7' }]);
  const refused = await invoke(driver, 'set_keep_history_for', { period: '8' });
  assert.match(refused.error ?? '', /unknown period/);
  await invokeOk('set_keep_history_for', { period: 'forever' });
}, 60000);
