// The history list in the real application: captures from the desktop's
// clipboard, search, row buttons, copying back, and the panel's keys.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import webdriver from 'selenium-webdriver';
import {
  startDesktop,
  startSession,
  clipboardOf,
  showPanel,
  panelMapState,
  sqlSelect,
  solidPng,
  waitFor,
} from './harness.mjs';
import { historyRows, rowWithLabel, hoverRow, rowButton, pressKeys, toastText, activeTab, searchField } from './panel.mjs';

const { Key } = webdriver;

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

const topLabel = async () => (await historyRows(driver))[0]?.label;

async function copyAndWaitForTop(text) {
  await clipboard.copy(text);
  await waitFor(async () => (await topLabel()) === text, { what: `"${text}" at the top of the history` });
}

test('text copied in another application appears at the top of the list', async () => {
  await copyAndWaitForTop('alpha one');
  await copyAndWaitForTop('beta two');
  await copyAndWaitForTop('gamma three');
  const labels = (await historyRows(driver)).map((r) => r.label);
  assert.deepEqual(labels, ['gamma three', 'beta two', 'alpha one']);
  const stored = await sqlSelect(driver, 'SELECT content FROM clipboard_history ORDER BY id');
  assert.deepEqual(
    stored.map((r) => r.content),
    ['alpha one', 'beta two', 'gamma three'],
  );
});

test('a search narrows the list once typing settles, and clearing it brings every row back', async () => {
  const field = await searchField(driver);
  await field.click();
  await field.sendKeys('BETA');
  await waitFor(async () => (await historyRows(driver)).map((r) => r.label).join() === 'beta two', {
    what: 'the list to narrow to the match',
  });
  await field.sendKeys(' nothing');
  await waitFor(() => driver.executeScript('return document.body.textContent.includes("No results found")'), {
    what: 'the empty search state',
  });
  await (await driver.findElement(webdriver.By.css('[aria-label="Clear search"]'))).click();
  await waitFor(async () => (await historyRows(driver)).length === 3, { what: 'every row back' });
  assert.equal(await field.getAttribute('value'), '');
});

test('pin, save to snippets and delete change the database and the list', async () => {
  const id = (await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content = 'beta two'"))[0].id;

  await hoverRow(driver, 'beta two');
  await (await rowButton(driver, 'beta two', 'Pin')).click();
  await waitFor(async () => (await historyRows(driver)).find((r) => r.label === 'beta two')?.pinned, {
    what: 'the pin mark on the row',
  });
  assert.deepEqual(await sqlSelect(driver, 'SELECT is_pinned FROM clipboard_history WHERE id = $1', [id]), [
    { is_pinned: 1 },
  ]);
  // The pinned entry stays where it was until the next load.
  assert.equal((await historyRows(driver))[1].label, 'beta two');
  await rowButton(driver, 'beta two', 'Unpin');

  await (await rowButton(driver, 'beta two', 'Save to Snippets')).click();
  await waitFor(async () => (await toastText(driver)) === 'Saved to Snippets', { what: 'the "Saved to Snippets" toast' });
  assert.deepEqual(await sqlSelect(driver, 'SELECT title, content, category FROM snippets'), [
    { title: '', content: 'beta two', category: null },
  ]);

  await hoverRow(driver, 'gamma three');
  await (await rowButton(driver, 'gamma three', 'Delete')).click();
  await waitFor(async () => !(await historyRows(driver)).some((r) => r.label === 'gamma three'), {
    what: 'the deleted row to leave the list',
  });
  assert.deepEqual(await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content = 'gamma three'"), []);
  // Unpinning puts the database back as the later tests expect it.
  await hoverRow(driver, 'beta two');
  await (await rowButton(driver, 'beta two', 'Unpin')).click();
  await waitFor(async () => (await sqlSelect(driver, 'SELECT is_pinned FROM clipboard_history WHERE id = $1', [id]))[0].is_pinned === 0, {
    what: 'the unpin to reach the database',
  });
});

test('choosing an older entry copies it, says "Copied", hides the panel and moves the entry to the top', async () => {
  await copyAndWaitForTop('delta four');
  const before = (await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content = 'alpha one'"))[0].id;
  await (await rowWithLabel(driver, 'alpha one')).click();

  await waitFor(async () => (await toastText(driver)) === 'Copied', { what: 'the "Copied" toast' });
  await waitFor(async () => (await clipboard.read()) === 'alpha one', { what: 'the entry on the clipboard' });
  await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'the panel to hide' });
  // The core announces its own write once the monitor resumes; the page's
  // upsert then refreshes the same row, which comes first.
  await waitFor(async () => (await topLabel()) === 'alpha one', { what: 'the copied entry at the top' });
  const rows = await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content = 'alpha one'");
  assert.deepEqual(rows, [{ id: before }]);
});

test('Escape closes the settings first, then hides the panel', async () => {
  await showPanel(desktop, driver);
  await pressKeys(driver, Key.CONTROL, ',');
  await waitFor(() => driver.executeScript('return !!document.querySelector(".settings-overlay")'), {
    what: 'the settings overlay',
  });
  await pressKeys(driver, Key.ESCAPE);
  await waitFor(() => driver.executeScript('return !document.querySelector(".settings-overlay")'), {
    what: 'the settings overlay to close',
  });
  assert.equal(await panelMapState(desktop), 'IsViewable');
  await pressKeys(driver, Key.ESCAPE);
  await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'Escape to hide the panel' });
});

test('Ctrl+, toggles the settings; Ctrl+2 and Ctrl+1 switch tabs and empty the search; Ctrl+F focuses it', async () => {
  await showPanel(desktop, driver);
  await pressKeys(driver, Key.CONTROL, ',');
  await waitFor(() => driver.executeScript('return !!document.querySelector(".settings-overlay")'), { what: 'settings open' });
  await pressKeys(driver, Key.CONTROL, ',');
  await waitFor(() => driver.executeScript('return !document.querySelector(".settings-overlay")'), { what: 'settings closed' });

  const field = await searchField(driver);
  await field.sendKeys('alpha');
  await pressKeys(driver, Key.CONTROL, '2');
  await waitFor(async () => (await activeTab(driver)) === 'Snippets', { what: 'the Snippets tab' });
  assert.equal(await field.getAttribute('value'), '');
  await field.sendKeys('beta');
  await pressKeys(driver, Key.CONTROL, '1');
  await waitFor(async () => (await activeTab(driver)) === 'History', { what: 'the History tab' });
  assert.equal(await field.getAttribute('value'), '');
  await waitFor(async () => (await historyRows(driver)).length === 3, { what: 'the full history list' });

  // Move the focus away from the field, then bring it back with the key.
  await driver.executeScript('document.activeElement.blur()');
  assert.equal(await driver.executeScript('return document.activeElement?.name ?? null'), null);
  await pressKeys(driver, Key.CONTROL, 'f');
  await waitFor(() => driver.executeScript('return document.activeElement?.name === "search"'), {
    what: 'the search field to take the focus',
  });
});

test('a copy made while the Snippets tab is shown is in the history after switching back', async () => {
  await showPanel(desktop, driver);
  await pressKeys(driver, Key.CONTROL, '2');
  await waitFor(async () => (await activeTab(driver)) === 'Snippets', { what: 'the Snippets tab' });
  await clipboard.copy('copied on the snippets tab');
  await waitFor(
    async () => (await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content = 'copied on the snippets tab'")).length === 1,
    { what: 'the capture to be stored' },
  );
  await pressKeys(driver, Key.CONTROL, '1');
  await waitFor(async () => (await topLabel()) === 'copied on the snippets tab', { what: 'the capture at the top' });
});

test('an image copied as PNG appears as an image row with its size', async () => {
  await clipboard.copy(solidPng(64, 48, [30, 120, 220]), 'image/png');
  await waitFor(async () => (await historyRows(driver))[0]?.image, { what: 'an image row at the top' });
  const [row] = await historyRows(driver);
  assert.equal(row.label, 'Image64×48');
  assert.match(row.thumbnail, /^data:image\/png;base64,[A-Za-z0-9+/]+=*$/);
  const stored = await sqlSelect(driver, "SELECT content_type, preview IS NOT NULL AS has_preview FROM clipboard_history WHERE content_type = 'image'");
  assert.deepEqual(stored, [{ content_type: 'image', has_preview: 1 }]);
});
