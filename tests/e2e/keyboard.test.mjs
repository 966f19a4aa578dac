// The panel used from the keyboard alone, in the real application: the
// selection, Enter and Alt+digit, the search field on every show, the
// Shortcut row of the settings, and a choice pasted into the window the user
// came from.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import webdriver from 'selenium-webdriver';
import {
  startDesktop,
  startSession,
  startProcess,
  stopProcess,
  testWithin,
  clipboardOf,
  showPanel,
  panelMapState,
  sqlSelect,
  waitFor,
  repoRoot,
} from './harness.mjs';
import { historyRows, pressKeys, searchField } from './panel.mjs';

const { Key, By } = webdriver;
const python = '/usr/bin/python3';
const support = join(repoRoot, 'tests', 'e2e', 'support');

let desktop;
let session;
let clipboard;
let driver;

before(async () => {
  desktop = await startDesktop();
  session = await startSession(desktop);
  driver = session.driver;
  clipboard = clipboardOf(desktop);
  await showPanel(desktop, driver);
});

after(async () => {
  await clipboard?.stop();
  await session?.stop();
  await desktop?.stop();
});

const selectedLabel = () =>
  driver.executeScript(
    "return document.querySelector('.panel-content .item-row.is-current .row-label')?.textContent.trim() ?? null",
  );

async function capture(...texts) {
  for (const text of texts) {
    await clipboard.copy(text);
    // A new capture is listed first below the pinned rows.
    await waitFor(async () => (await historyRows(driver)).find((r) => !r.pinned)?.label === text, {
      what: `"${text}" first below the pins`,
    });
  }
}

async function hidden() {
  await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'the panel to hide' });
}

// Shows the panel with an empty search: the show selects the field's text,
// so one Backspace empties it.
async function freshPanel() {
  await showPanel(desktop, driver);
  const search = await searchField(driver);
  if ((await search.getAttribute('value')) !== '') await search.sendKeys(Key.BACK_SPACE);
  await waitFor(async () => (await search.getAttribute('value')) === '', { what: 'an empty search field' });
}

function xdotool(...args) {
  const child = startProcess('xdotool', args, { env: desktop.env });
  return waitFor(() => child.exitCode !== null, { what: `xdotool ${args.join(' ')}` });
}

testWithin('Down then Enter puts the second row on the clipboard, from the search field', async () => {
  await showPanel(desktop, driver);
  await capture('down one', 'down two', 'down three');
  await waitFor(async () => (await selectedLabel()) === 'down three', { what: 'the first row selected' });
  const search = await searchField(driver);
  await search.sendKeys(Key.ARROW_DOWN);
  await waitFor(async () => (await selectedLabel()) === 'down two', { what: 'the selection to move down' });
  // The field kept the focus.
  assert.equal(await driver.executeScript('return document.activeElement?.name'), 'search');
  await search.sendKeys(Key.ENTER);
  await waitFor(async () => (await clipboard.read()) === 'down two', { what: 'the second row on the clipboard' });
  await hidden();
});

testWithin('Alt+3 chooses the third row in view', async () => {
  await showPanel(desktop, driver);
  await capture('alt one', 'alt two', 'alt three');
  await pressKeys(driver, Key.ALT, '3');
  await waitFor(async () => (await clipboard.read()) === 'alt one', { what: 'the third row on the clipboard' });
  await hidden();
});

testWithin('each show focuses the search field with its text selected, so typing searches afresh', async () => {
  await showPanel(desktop, driver);
  await capture('reopen apple', 'reopen banana');
  const search = await searchField(driver);
  await search.sendKeys('banana');
  await waitFor(async () => (await historyRows(driver)).length === 1, { what: 'the search to narrow the list' });
  await pressKeys(driver, Key.ESCAPE);
  await hidden();
  await showPanel(desktop, driver);
  const field = await driver.executeScript(
    'const f = document.activeElement; return f ? [f.name, f.value, f.selectionStart, f.selectionEnd] : null',
  );
  assert.deepEqual(field, ['search', 'banana', 0, 6]);
  // Typing now goes where the focus is and replaces the selected text.
  await driver.actions().sendKeys('apple').perform();
  await waitFor(async () => (await historyRows(driver)).map((r) => r.label).join() === 'reopen apple', {
    what: 'the new search to list "reopen apple" alone',
  });
  assert.equal(await selectedLabel(), 'reopen apple');
  await pressKeys(driver, Key.ESCAPE);
  await hidden();
});

testWithin('Alt+P pins and Alt+Delete deletes the selected row from the search field, typing nothing', async () => {
  await freshPanel();
  await capture('keep me', 'remove me');
  const search = await searchField(driver);
  await waitFor(async () => (await selectedLabel()) === 'remove me', { what: 'the first row selected' });
  await search.sendKeys(Key.ARROW_DOWN);
  await waitFor(async () => (await selectedLabel()) === 'keep me', { what: 'the selection on "keep me"' });
  await pressKeys(driver, Key.ALT, 'p');
  await waitFor(
    async () => (await sqlSelect(driver, "SELECT is_pinned FROM clipboard_history WHERE content = 'keep me'"))[0]?.is_pinned === 1,
    { what: '"keep me" pinned' },
  );
  await search.sendKeys(Key.ARROW_UP);
  await waitFor(async () => (await selectedLabel()) === 'remove me', { what: 'the selection back on "remove me"' });
  await pressKeys(driver, Key.ALT, Key.DELETE);
  await waitFor(async () => (await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content = 'remove me'")).length === 0, {
    what: '"remove me" deleted',
  });
  assert.equal(await search.getAttribute('value'), '');
});

async function openShortcutRow() {
  await showPanel(desktop, driver);
  if (!(await driver.findElements(By.css('.settings-overlay'))).length) await pressKeys(driver, Key.CONTROL, ',');
  return waitFor(async () => (await driver.findElements(By.css('[data-testid="shortcut-current"]')))[0], {
    what: 'the Shortcut row',
  });
}

async function record(...keys) {
  await driver.findElement(By.xpath("//button[text()='Record']")).click();
  await waitFor(async () => (await (await openShortcutRow()).getText()) === 'Press a combination…', { what: 'recording' });
  await pressKeys(driver, ...keys);
}

testWithin('the Shortcut row records a combination that works at once, and says when another client holds one', async () => {
  const current = await openShortcutRow();
  await waitFor(async () => (await current.getText()) === 'Super+V', { what: 'the Shortcut row to show Super+V' });
  await record(Key.CONTROL, Key.ALT, 'l');
  await waitFor(async () => (await current.getText()) === 'Ctrl+Alt+L', { what: 'the new combination shown' });
  assert.deepEqual(await sqlSelect(driver, "SELECT value FROM settings WHERE key = 'global_shortcut'"), [{ value: 'Ctrl+Alt+L' }]);
  await xdotool('key', 'ctrl+alt+l');
  await hidden();

  const holder = startProcess(python, [join(support, 'hold_key.py'), 'ctrl', 'alt', 'm'], { env: desktop.env });
  try {
    await waitFor(() => /held/.test(holder.output), { what: 'the other client to hold Ctrl+Alt+M' });
    await openShortcutRow();
    await record(Key.CONTROL, Key.ALT, 'm');
    const alert = await waitFor(async () => (await driver.findElements(By.css('.shortcut-setting [role="alert"]')))[0], {
      what: 'the error message',
    });
    assert.equal(await alert.getText(), 'Ctrl+Alt+M is in use by another application');
    assert.equal(await (await openShortcutRow()).getText(), 'Ctrl+Alt+L');
    assert.deepEqual(await sqlSelect(driver, "SELECT value FROM settings WHERE key = 'global_shortcut'"), [{ value: 'Ctrl+Alt+L' }]);
  } finally {
    await stopProcess(holder);
  }
  await record(Key.META, 'v');
  await waitFor(async () => (await (await openShortcutRow()).getText()) === 'Super+V', { what: 'Super+V again' });
  await pressKeys(driver, Key.ESCAPE);
});

testWithin('Enter after Super+V pastes the chosen entry into the window the user was typing in', async () => {
  await freshPanel();
  await capture('typed for you');
  await pressKeys(driver, Key.ESCAPE);
  await hidden();
  const recorder = startProcess(python, [join(support, 'key_recorder.py'), 'OrvaneTestEntry'], { env: desktop.env });
  try {
    await waitFor(() => /ready/.test(recorder.output), { what: 'the text-entry window' });
    await xdotool('key', 'super+v');
    await waitFor(
      async () =>
        (await panelMapState(desktop)) === 'IsViewable' &&
        (await driver.executeScript('return document.visibilityState === "visible"')),
      { what: 'the panel shown by Super+V' },
    );
    // A pinned row of an earlier test comes first: search for the entry.
    await driver.actions().sendKeys('typed for you').perform();
    await waitFor(async () => (await selectedLabel()) === 'typed for you' && (await historyRows(driver)).length === 1, {
      what: 'the entry found and current',
    });
    await pressKeys(driver, Key.ENTER);
    await waitFor(() => recorder.output.includes('pasted typed for you'), {
      what: `the entry pasted; the window saw: ${recorder.output}`,
    });
    await hidden();
  } finally {
    await stopProcess(recorder);
  }
});
