// The paste stack in the real application on a real X server: rows stacked
// with Ctrl+Enter are pasted by Enter into the window the user came from (a
// real xterm whose shell writes what it receives to a file), one line each
// in the order they were stacked; the joined text stays on the clipboard
// but never becomes a history row; Escape clears a stack before it hides.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import webdriver from 'selenium-webdriver';
import {
  startDesktop,
  startSession,
  startProcess,
  stopProcess,
  testWithin,
  clipboardOf,
  panelMapState,
  showPanel,
  sqlSelect,
  waitFor,
  uniqueText,
} from './harness.mjs';
import { historyRows, pressKeys, searchField } from './panel.mjs';

const { Key } = webdriver;
const scratch = mkdtempSync(join(tmpdir(), 'orvane-stack-'));

let desktop;
let session;
let driver;
let clipboard;

before(async () => {
  desktop = await startDesktop();
  session = await startSession(desktop);
  driver = session.driver;
  clipboard = clipboardOf(desktop);
  await waitFor(() => desktop.log().includes('global shortcut: Super+V'), { what: 'the shortcut to be registered' });
});

after(async () => {
  await clipboard?.stop();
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

const mapState = (state) =>
  waitFor(async () => (await panelMapState(desktop)) === state, { what: `the panel to be ${state}` });

// Each row's label and stack badge, top to bottom.
const badges = () =>
  driver.executeScript(`
    return Array.from(document.querySelectorAll('.panel-content .virtual-row'))
      .sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index))
      .map((slot) => slot.querySelector('.item-row'))
      .filter(Boolean)
      .map((row) => [row.querySelector('.row-label')?.textContent.trim(), row.querySelector('.stack-badge')?.textContent ?? null]);`);
const hint = () => driver.executeScript("return document.querySelector('.stack-hint')?.textContent ?? null");
const currentLabel = () =>
  driver.executeScript("return document.querySelector('.panel-content .item-row.is-current .row-label')?.textContent.trim() ?? null");

async function capture(...texts) {
  await showPanel(desktop, driver);
  for (const text of texts) {
    await clipboard.copy(text);
    await waitFor(async () => (await historyRows(driver)).some((r) => r.label === text), { what: `"${text}" listed` });
  }
}

// Narrows the list to the rows holding `word`.
async function listOnly(word, count) {
  const search = await searchField(driver);
  await driver.executeScript('arguments[0].select()', search);
  await search.sendKeys(word);
  await waitFor(async () => (await historyRows(driver)).length === count, { what: `the search for ${word}` });
}

// Makes `label` the current row with the arrows.
async function moveTo(label) {
  const rows = (await historyRows(driver)).map((r) => r.label);
  const target = rows.indexOf(label);
  assert.ok(target >= 0, `"${label}" is not listed: ${rows}`);
  const from = rows.indexOf(await currentLabel());
  const key = target > from ? Key.ARROW_DOWN : Key.ARROW_UP;
  for (let i = 0; i < Math.abs(target - from); i++) await pressKeys(driver, key);
  await waitFor(async () => (await currentLabel()) === label, { what: `"${label}" current` });
}

// A real xterm whose shell writes what it receives, byte for byte.
async function startTerminal(name) {
  const out = join(scratch, `${name}.out`);
  const child = startProcess('xterm', ['-e', 'sh', '-c', `stty -icanon -echo min 1 time 0; exec cat > '${out}'`], {
    env: desktop.env,
  });
  const id = await waitFor(async () => {
    const ids = await run('xdotool', 'search', '--onlyvisible', '--pid', String(child.pid)).catch(() => '');
    return ids.trim().split(/\s+/).filter(Boolean).at(-1);
  }, { timeout: 20000, what: "xterm's window" });
  await waitFor(() => existsSync(out), { what: "xterm's shell to start" });
  return { child, id, out };
}

async function openPanelOver(windowId) {
  if ((await panelMapState(desktop)) === 'IsViewable') await xdotool('key', 'super+v');
  await mapState('IsUnMapped');
  await xdotool('windowfocus', '--sync', windowId);
  await xdotool('key', 'super+v');
  await mapState('IsViewable');
  await waitFor(() => driver.executeScript('return document.visibilityState === "visible"'), { what: 'the page shown' });
}

testWithin('a stack of three pastes three lines, in the order stacked, into a terminal', async () => {
  const tag = uniqueText('stk');
  const [a, b, c] = ['alpha', 'bravo', 'charlie'].map((word) => `${tag} ${word}`);
  await capture(a, b, c);
  const terminal = await startTerminal('three');
  try {
    await openPanelOver(terminal.id);
    await listOnly(tag, 3);
    // Listed newest first (c, b, a); stacked b, then a, then c.
    for (const label of [b, a, c]) {
      await moveTo(label);
      await pressKeys(driver, Key.CONTROL, Key.ENTER);
    }
    await waitFor(async () => JSON.stringify(await badges()) === JSON.stringify([[c, '3'], [b, '1'], [a, '2']]), {
      what: `the badges 3, 1, 2; the rows show ${JSON.stringify(await badges())}`,
    });
    assert.equal(await hint(), '3 stacked · Enter pastes · Esc clears');

    // Watch what the core announces from now on: the joined text comes back
    // once its own-write hold drops.
    await driver.executeScript(`
      const emit = window.__orvaneEmit;
      window.__unwatch = () => { window.__orvaneEmit = emit; };
      window.__announced = [];
      window.__orvaneEmit = (event, payload) => { window.__announced.push([event, payload]); return emit(event, payload); };`);
    await pressKeys(driver, Key.ENTER);
    const expected = `${b}\n${a}\n${c}`;
    await waitFor(() => readFileSync(terminal.out, 'utf8') === expected, {
      timeout: 15000,
      what: `the three lines in the terminal; it has ${JSON.stringify(readFileSync(terminal.out, 'utf8'))}`,
    });
    await mapState('IsUnMapped');
    // The clipboard holds the joined text: Ctrl+V pastes the same again.
    assert.equal(await clipboard.read(), expected);

    // The joined text is announced, and the next capture is stored after it
    // (captures are stored in order): by then it would be in the history.
    await waitFor(
      () =>
        driver.executeScript(
          `return window.__announced.some(([e, p]) => e === 'clipboard-changed' && JSON.parse(p).content === arguments[0])`,
          expected,
        ),
      { what: 'the joined text to be announced' },
    );
    const next = `${tag} after`;
    await clipboard.copy(next);
    await waitFor(async () => (await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE content = $1', [next])).length === 1, {
      what: 'the next copy stored',
    });
    assert.deepEqual(await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE content = $1', [expected]), []);
    assert.equal((await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content LIKE $1", [`${tag}%`])).length, 4);
  } finally {
    await driver.executeScript('window.__unwatch?.()');
    await stopProcess(terminal.child);
  }
}, 90000);

testWithin('the separator chosen in the settings joins the stack; Shift+Enter only copies it', async () => {
  const tag = uniqueText('sep');
  await capture(`${tag} left`, `${tag} right`);
  await pressKeys(driver, Key.CONTROL, ',');
  const select = await waitFor(async () => (await driver.findElements(webdriver.By.css('#stack-separator')))[0], {
    what: 'the separator setting',
  });
  await driver.executeScript('arguments[0].scrollIntoView({block: "center"})', select);
  await waitFor(async () => (await select.isDisplayed()) && (await select.getAttribute('value')) === 'newline', {
    what: 'the separator setting, a newline by default',
  });
  await select.sendKeys('Tab');
  await waitFor(
    async () => (await sqlSelect(driver, "SELECT value FROM settings WHERE key = 'paste_stack_separator'"))[0]?.value === '\t',
    { what: 'the tab stored' },
  );
  await pressKeys(driver, Key.CONTROL, ',');
  await waitFor(async () => (await driver.findElements(webdriver.By.css('.settings-overlay'))).length === 0, {
    what: 'the settings closed',
  });
  await listOnly(tag, 2);
  for (const label of [`${tag} left`, `${tag} right`]) {
    await moveTo(label);
    await pressKeys(driver, Key.CONTROL, Key.ENTER);
  }
  await pressKeys(driver, Key.SHIFT, Key.ENTER);
  await waitFor(async () => (await clipboard.read()) === `${tag} left\t${tag} right`, {
    what: `the joined text on the clipboard; it holds ${JSON.stringify(await clipboard.read())}`,
  });
  await mapState('IsUnMapped');
});

testWithin('Escape clears the stack and keeps the panel; the next Escape hides it, and a new show has no stack', async () => {
  const tag = uniqueText('esc');
  await capture(`${tag} one`, `${tag} two`);
  await listOnly(tag, 2);
  await pressKeys(driver, Key.CONTROL, Key.ENTER);
  await waitFor(async () => (await hint()) === '1 stacked · Enter pastes · Esc clears', { what: 'the hint for one' });
  await pressKeys(driver, Key.ESCAPE);
  await waitFor(async () => (await hint()) === null, { what: 'the stack cleared' });
  assert.ok((await badges()).every(([, badge]) => badge === null));
  assert.equal(await panelMapState(desktop), 'IsViewable');

  // A stack left when the panel hides is gone at the next show.
  await pressKeys(driver, Key.CONTROL, Key.ENTER);
  await waitFor(async () => (await hint()) !== null, { what: 'a stack again' });
  await xdotool('key', 'super+v');
  await mapState('IsUnMapped');
  await showPanel(desktop, driver);
  assert.equal(await hint(), null);
  assert.ok((await badges()).every(([, badge]) => badge === null));
  await pressKeys(driver, Key.ESCAPE);
  await mapState('IsUnMapped');
});
