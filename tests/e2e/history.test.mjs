// The history list in the real application: captures from the desktop's
// clipboard, search, row buttons, copying back, and the panel's keys. Each
// test copies texts of its own (uniqueText) and looks only at those, so the
// tests pass alone, in any order, and together.
import assert from 'node:assert/strict';
import webdriver from 'selenium-webdriver';
import { testWithin, showPanel, panelMapState, panelSuite, sqlSelect, solidPng, uniqueText, waitFor } from './harness.mjs';
import { historyRows, rowWithLabel, hoverRow, rowButton, pressKeys, toastText, activeTab, searchField, shiftClick } from './panel.mjs';

const { Key } = webdriver;

const suite = panelSuite();

const labels = async () => (await historyRows(suite.driver)).map((r) => r.label);
// Pinned rows, which another test may leave, come first after a reload.
const topUnpinnedLabel = async () => (await historyRows(suite.driver)).find((r) => !r.pinned)?.label;

// A new capture is listed first below the pinned rows (another test may pin).
async function copyAndWaitForTop(text) {
  await suite.clipboard.copy(text);
  await waitFor(async () => (await topUnpinnedLabel()) === text, { what: `"${text}" at the top of the history` });
}

async function idOf(text) {
  return (await sqlSelect(suite.driver, 'SELECT id FROM clipboard_history WHERE content = $1', [text]))[0]?.id;
}

testWithin('text copied in another application appears at the top of the list', async () => {
  const texts = [uniqueText('alpha'), uniqueText('beta'), uniqueText('gamma')];
  for (const text of texts) await copyAndWaitForTop(text);
  assert.deepEqual((await labels()).slice(0, 3), [...texts].reverse());
  const stored = await sqlSelect(suite.driver, 'SELECT content FROM clipboard_history WHERE content IN ($1, $2, $3) ORDER BY id', texts);
  assert.deepEqual(stored.map((r) => r.content), texts);
});

testWithin('a search narrows the list once typing settles, and clearing it brings every row back', async () => {
  const { driver } = suite;
  await showPanel(suite.desktop, driver);
  const token = uniqueText('needle').replace(/\s/g, '');
  const other = uniqueText('haystack');
  await copyAndWaitForTop(`the ${token} row`);
  await copyAndWaitForTop(other);
  const before = (await labels()).length;
  const field = await searchField(driver);
  await field.click();
  await field.sendKeys(token.toUpperCase());
  await waitFor(async () => (await labels()).join() === `the ${token} row`, { what: 'the list to narrow to the match' });
  await field.sendKeys(' nothing');
  await waitFor(() => driver.executeScript('return document.body.textContent.includes("No results found")'), {
    what: 'the empty search state',
  });
  await (await driver.findElement(webdriver.By.css('[aria-label="Clear search"]'))).click();
  await waitFor(async () => (await labels()).length === before, { what: 'every row back' });
  assert.equal(await field.getAttribute('value'), '');
});

testWithin('pin, save to snippets and delete change the database and the list', async () => {
  const { driver } = suite;
  await showPanel(suite.desktop, driver);
  const kept = uniqueText('kept');
  const doomed = uniqueText('doomed');
  await copyAndWaitForTop(kept);
  await copyAndWaitForTop(doomed);
  const id = await idOf(kept);

  await hoverRow(driver, kept);
  await (await rowButton(driver, kept, 'Pin')).click();
  await waitFor(async () => (await historyRows(driver)).find((r) => r.label === kept)?.pinned, { what: 'the pin mark on the row' });
  assert.deepEqual(await sqlSelect(driver, 'SELECT is_pinned FROM clipboard_history WHERE id = $1', [id]), [{ is_pinned: 1 }]);
  // The pinned entry stays where it was until the next load.
  assert.equal((await labels())[1], kept);
  await rowButton(driver, kept, 'Unpin');

  await (await rowButton(driver, kept, 'Save to Snippets')).click();
  await waitFor(async () => (await toastText(driver)) === 'Saved to Snippets', { what: 'the "Saved to Snippets" toast' });
  assert.deepEqual(await sqlSelect(driver, 'SELECT title, content, category FROM snippets WHERE content = $1', [kept]), [
    { title: '', content: kept, category: null },
  ]);

  await hoverRow(driver, doomed);
  await (await rowButton(driver, doomed, 'Delete')).click();
  await waitFor(async () => !(await labels()).includes(doomed), { what: 'the deleted row to leave the list' });
  assert.equal(await idOf(doomed), undefined);
});

testWithin('choosing an older entry to copy only says "Copied", hides the panel and moves the entry to the top', async () => {
  const { driver, desktop, clipboard } = suite;
  await showPanel(desktop, driver);
  const older = uniqueText('older');
  await copyAndWaitForTop(older);
  await copyAndWaitForTop(uniqueText('newer'));
  const before = await idOf(older);
  await shiftClick(driver, await rowWithLabel(driver, older));

  await waitFor(async () => (await toastText(driver)) === 'Copied', { what: 'the "Copied" toast' });
  await waitFor(async () => (await clipboard.read()) === older, { what: 'the entry on the clipboard' });
  await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'the panel to hide' });
  // The core announces its own write once the monitor resumes; the page's
  // upsert then refreshes the same row, which comes first.
  await waitFor(async () => (await topUnpinnedLabel()) === older, { what: "the copied entry at the top" });
  assert.deepEqual(await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE content = $1', [older]), [{ id: before }]);
});

testWithin('Escape closes the settings first, then hides the panel', async () => {
  const { driver, desktop } = suite;
  await showPanel(desktop, driver);
  await pressKeys(driver, Key.CONTROL, ',');
  await waitFor(() => driver.executeScript('return !!document.querySelector(".settings-overlay")'), { what: 'the settings overlay' });
  await pressKeys(driver, Key.ESCAPE);
  await waitFor(() => driver.executeScript('return !document.querySelector(".settings-overlay")'), {
    what: 'the settings overlay to close',
  });
  assert.equal(await panelMapState(desktop), 'IsViewable');
  await pressKeys(driver, Key.ESCAPE);
  await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'Escape to hide the panel' });
});

testWithin('Ctrl+, toggles the settings; Ctrl+2 and Ctrl+1 switch tabs and empty the search; Ctrl+F focuses it', async () => {
  const { driver, desktop } = suite;
  await showPanel(desktop, driver);
  const mine = uniqueText('keys');
  await copyAndWaitForTop(mine);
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
  await waitFor(async () => (await topUnpinnedLabel()) === mine, { what: 'the full history list' });

  // Move the focus away from the field, then bring it back with the key.
  await driver.executeScript('document.activeElement.blur()');
  assert.equal(await driver.executeScript('return document.activeElement?.name ?? null'), null);
  await pressKeys(driver, Key.CONTROL, 'f');
  await waitFor(() => driver.executeScript('return document.activeElement?.name === "search"'), {
    what: 'the search field to take the focus',
  });
});

testWithin('a copy made while the Snippets tab is shown is in the history after switching back', async () => {
  const { driver, desktop, clipboard } = suite;
  await showPanel(desktop, driver);
  const text = uniqueText('copied on the snippets tab');
  await pressKeys(driver, Key.CONTROL, '2');
  await waitFor(async () => (await activeTab(driver)) === 'Snippets', { what: 'the Snippets tab' });
  await clipboard.copy(text);
  await waitFor(async () => (await idOf(text)) !== undefined, { what: 'the capture to be stored' });
  await pressKeys(driver, Key.CONTROL, '1');
  await waitFor(async () => (await topUnpinnedLabel()) === text, { what: 'the capture at the top' });
});

// Each image test copies a picture of a size of its own, so its row and its
// record are told apart from any other test's.
async function copyImage(width, height, colour) {
  await suite.clipboard.copy(solidPng(width, height, colour), 'image/png');
  await waitFor(async () => (await topUnpinnedLabel()) === `Image${width}×${height}`, { what: `the ${width}×${height} image row at the top` });
}

testWithin('an image copied as PNG appears as an image row with its size', async () => {
  const { driver } = suite;
  const images = async () => (await sqlSelect(driver, "SELECT COUNT(*) AS n FROM clipboard_history WHERE content_type = 'image'"))[0].n;
  const before = await images();
  await copyImage(64, 48, [30, 120, 220]);
  const row = (await historyRows(driver)).find((r) => !r.pinned);
  assert.ok(row.image);
  assert.match(row.thumbnail, /^data:image\/png;base64,[A-Za-z0-9+/]+=*$/);
  assert.equal(await images(), before + 1);
  const stored = await sqlSelect(driver, "SELECT preview IS NOT NULL AS has_preview FROM clipboard_history WHERE content_type = 'image' ORDER BY id DESC LIMIT 1");
  assert.deepEqual(stored, [{ has_preview: 1 }]);
});

testWithin('choosing an image entry puts the picture back on the clipboard as PNG', async () => {
  const { driver, desktop, clipboard } = suite;
  await showPanel(desktop, driver);
  await copyImage(72, 40, [220, 90, 30]);
  const other = uniqueText('something else on the clipboard');
  await copyAndWaitForTop(other);
  const images = async () => (await sqlSelect(driver, "SELECT COUNT(*) AS n FROM clipboard_history WHERE content_type = 'image'"))[0].n;
  const before = await images();
  await shiftClick(driver, await rowWithLabel(driver, 'Image72×40'));
  await waitFor(async () => (await toastText(driver)) === 'Copied', { what: 'the "Copied" toast' });
  const png = await waitFor(async () => {
    const bytes = await clipboard.readBytes('image/png');
    return bytes.subarray(1, 4).toString('ascii') === 'PNG' && bytes;
  }, { what: 'a PNG on the clipboard' });
  // The size stands in the PNG header (IHDR: width, then height).
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [72, 40]);
  await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'the panel to hide' });
  await waitFor(async () => (await historyRows(driver)).find((r) => !r.pinned)?.image, { what: "the image entry back at the top" });
  assert.equal(await images(), before);
});
