// What the monitor fetches is stored, whatever the rate. Copies are made as
// fast as another application can make them (one every 8 ms); every capture
// that reached the page must end up in the database, in the order made, and
// the trim must keep the newest of captures made within one second.
// (Contents replaced before the monitor could read them are not captures.)
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { clipboardOf, showPanel, sleep, sqlExecute, sqlSelect, startDesktop, startSession, testWithin, waitFor } from './harness.mjs';

let desktop;
let session;
const owners = new Set();

before(async () => {
  desktop = await startDesktop();
  session = await startSession(desktop);
  await showPanel(desktop, session.driver);
  // Every capture that reaches the page, in arrival order.
  await session.driver.executeScript(`
    window.__arrived = [];
    const deliver = window.__orvaneEmit;
    window.__orvaneEmit = (event, payload) => {
      if (event === 'clipboard-changed') window.__arrived.push(JSON.parse(payload).content);
      deliver(event, payload);
    };`);
});

after(async () => {
  for (const child of owners) child.kill('SIGKILL');
  await session?.stop();
  await desktop?.stop();
});

// Copies `texts` one every 8 ms, each by its own xclip (the owner before it
// exits when the next takes the clipboard); the last to take it keeps
// serving. Answers the text it serves: on a busy machine that is not always
// the last one started, since each xclip takes the clipboard only once it
// has read its input.
async function burst(texts) {
  const textOf = new Map();
  for (const text of texts) {
    const child = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-i'], { env: desktop.env, stdio: ['pipe', 'ignore', 'ignore'] });
    owners.add(child);
    textOf.set(child, text);
    child.on('exit', () => owners.delete(child));
    child.stdin.end(text);
    await sleep(8);
  }
  // Every one of them takes the clipboard once; all but the owner then exit.
  await waitFor(() => owners.size === 1, { timeout: 30000, what: `all but one of ${texts.length} xclip owners to exit` });
  return textOf.get([...owners][0]);
}

const arrived = () => session.driver.executeScript('return window.__arrived.slice()');

async function storedAfterBurst(prefix, count) {
  const texts = Array.from({ length: count }, (_, i) => `${prefix} ${i}`);
  const held = await burst(texts);
  // What the clipboard holds at the end must arrive.
  await waitFor(async () => (await arrived()).includes(held), { timeout: 30000, what: `the clipboard's final content (${held}) to reach the page` });
  // Separate xclip processes may take the clipboard out of their start
  // order; what counts is the order in which the captures arrived.
  const got = (await arrived()).filter((t) => t.startsWith(`${prefix} `));
  assert.ok(got.length > 0);
  return got;
}

testWithin('every capture that reached the page is stored, in order', async () => {
  const { driver } = session;
  const got = await storedAfterBurst('burst', 200);
  await waitFor(
    async () => (await sqlSelect(driver, "SELECT count(*) AS n FROM clipboard_history WHERE content LIKE 'burst %'"))[0].n === got.length,
    { timeout: 30000, interval: 200, what: `all ${got.length} arrived captures stored` },
  );
  const rows = await sqlSelect(driver, "SELECT content FROM clipboard_history WHERE content LIKE 'burst %' ORDER BY id");
  assert.deepEqual(rows.map((r) => r.content), got);
}, 120000);

testWithin('with a small history limit the newest captures of one second are the ones kept', async () => {
  const { driver } = session;
  await sqlExecute(driver, "UPDATE settings SET value = '10' WHERE key = 'history_limit'");
  const got = await storedAfterBurst('small', 60);
  const newest = got.slice(-10).reverse();
  await waitFor(
    async () => (await sqlSelect(driver, "SELECT content FROM clipboard_history WHERE content LIKE 'small %' ORDER BY is_pinned DESC, created_at DESC, id DESC")).map((r) => r.content).join('|') === newest.join('|'),
    { timeout: 30000, interval: 200, what: `the newest 10 captures kept: ${newest.join(', ')}` },
  );
}, 120000);

// A capture of megabytes reaches the page in slices; a small one copied
// while the slices are on their way must not overtake it.
testWithin('a large capture arrives whole, and a small one copied meanwhile is stored after it', async () => {
  const { driver } = session;
  await sqlExecute(driver, "UPDATE settings SET value = '100' WHERE key = 'history_limit'");
  const clipboard = clipboardOf(desktop);
  await driver.executeScript(`
    window.__slices = 0;
    const slice = window.__orvaneTextSlice;
    window.__orvaneTextSlice = (...args) => { window.__slices += 1; return slice(...args); };`);
  try {
    for (const [name, unit] of [['ascii', 'large ascii text; '], ['utf-8', 'Grüße, 日本語, 🎉; ']]) {
      // Three slices' worth.
      const large = `${name} ${Date.now()} ` + unit.repeat(Math.ceil((9 << 20) / Buffer.byteLength(unit)));
      const small = `small after ${name} ${Date.now()}`;
      const slicesBefore = await driver.executeScript('return window.__slices');
      await clipboard.copy(large);
      await waitFor(async () => (await driver.executeScript('return window.__slices')) > slicesBefore, { timeout: 20000, what: `the first slice of the ${name} capture` });
      await clipboard.copy(small);
      const stored = () => sqlSelect(driver, 'SELECT content = $1 AS large, content = $2 AS small FROM clipboard_history WHERE content IN ($1, $2) ORDER BY id', [large, small]);
      await waitFor(async () => (await stored()).length === 2, { timeout: 30000, what: `the ${name} capture and the small one stored` });
      assert.deepEqual(await stored(), [{ large: 1, small: 0 }, { large: 0, small: 1 }], `${name}: stored whole and in the order copied`);
    }
  } finally {
    await clipboard.stop();
  }
}, 120000);
