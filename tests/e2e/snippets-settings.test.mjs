// Snippets and settings in the real application: the editor, search, copy
// and delete of snippets, saving a history entry as a snippet, the history
// limit and clearing the history.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import webdriver from 'selenium-webdriver';
import {
  startDesktop,
  startSession,
  testWithin,
  clipboardOf,
  showPanel,
  panelMapState,
  sqlSelect,
  sqlExecute,
  waitFor,
  sleep,
} from './harness.mjs';
import {
  activeTab,
  historyRows,
  hoverRow,
  pressKeys,
  shiftClick,
  rowButton,
  rowWithLabel,
  searchField,
  snippetRows,
  toastText,
} from './panel.mjs';

const { By, Key } = webdriver;

// How long the page shows a toast (Toast.tsx), with a little to spare.
const TOAST_MS = 1600;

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

const byText = (text, tag = '*') => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(text)}]`);

async function switchTo(tab) {
  await pressKeys(driver, Key.CONTROL, tab === 'History' ? '1' : '2');
  await waitFor(async () => (await activeTab(driver)) === tab, { what: `the ${tab} tab` });
}

async function fillEditor({ title, content, category }) {
  const fields = { 'snippet-title': title, 'snippet-content': content, 'snippet-category': category };
  for (const [id, text] of Object.entries(fields)) {
    if (text === undefined) continue;
    const field = await driver.findElement(By.id(id));
    await field.clear();
    if (text === '') continue;
    // A line break is typed as the Enter key, the way a user makes one.
    const lines = text.split('\n');
    await field.sendKeys(...lines.flatMap((line, i) => (i === 0 ? [line] : [Key.ENTER, line])));
  }
}

async function saveEditor() {
  const save = await driver.findElement(byText('Save', 'button'));
  assert.equal(await save.isEnabled(), true);
  await save.click();
  await waitFor(() => driver.executeScript('return !document.querySelector(".editor-overlay")'), {
    what: 'the editor to close',
  });
}

const snippetTitles = async () => (await snippetRows(driver)).map((r) => r.title);

testWithin('a new snippet is written in the editor and stored', async () => {
  await switchTo('Snippets');
  await waitFor(() => driver.executeScript('return document.body.textContent.includes("Save frequently used text")'), {
    what: 'the empty snippets state',
  });
  await (await driver.findElement(byText('+ New Snippet', 'button'))).click();
  await waitFor(() => driver.executeScript('return document.activeElement?.id === "snippet-title"'), {
    what: 'the title field to take the focus',
  });
  await waitFor(async () => (await driver.findElement(By.css('.overlay-title')).getText()) === 'New Snippet', {
    what: 'the editor on a new snippet',
  });
  assert.equal(await (await driver.findElement(byText('Save', 'button'))).isEnabled(), false);

  await fillEditor({ title: 'Greeting', content: 'Hello there,\nand welcome.', category: 'Chat' });
  await saveEditor();
  await waitFor(async () => (await snippetTitles()).join() === 'Greeting', { what: 'the new snippet row' });
  assert.deepEqual(await sqlSelect(driver, 'SELECT title, content, category FROM snippets'), [
    { title: 'Greeting', content: 'Hello there,\nand welcome.', category: 'Chat' },
  ]);
  assert.equal((await snippetRows(driver))[0].category, 'Chat');

  // The footer's button opens the editor once the list has rows.
  await (await driver.findElement(By.css('.footer-new-btn'))).click();
  await fillEditor({ title: 'Address', content: '221B Baker Street', category: '' });
  await saveEditor();
  // Both were written within the same second: the order between them is
  // the database's to choose.
  await waitFor(async () => (await snippetTitles()).sort().join() === 'Address,Greeting', { what: 'both snippets' });
  const [stored] = await sqlSelect(driver, "SELECT category FROM snippets WHERE title = 'Address'");
  assert.equal(stored.category, null);
});

testWithin('the search finds snippets by title or content', async () => {
  const field = await searchField(driver);
  await field.sendKeys('baker');
  await waitFor(async () => (await snippetTitles()).join() === 'Address', { what: 'the search by content' });
  await (await driver.findElement(By.css('[aria-label="Clear search"]'))).click();
  await field.sendKeys('GREET');
  await waitFor(async () => (await snippetTitles()).join() === 'Greeting', { what: 'the search by title' });
  await (await driver.findElement(By.css('[aria-label="Clear search"]'))).click();
  await waitFor(async () => (await snippetTitles()).length === 2, { what: 'both snippets again' });
});

testWithin('editing a snippet changes it and brings it to the top', async () => {
  // Times are kept to the second: age both so the edit is surely newer.
  await sqlExecute(driver, "UPDATE snippets SET updated_at = '2020-01-01 00:00:00'");
  await switchTo('History');
  await switchTo('Snippets');
  await waitFor(async () => (await snippetTitles()).length === 2, { what: 'the snippets listed again' });
  await hoverRow(driver, 'Greeting');
  await (await rowButton(driver, 'Greeting', 'Edit snippet')).click();
  await waitFor(async () => (await driver.findElement(By.css('.overlay-title')).getText()) === 'Edit Snippet', {
    what: 'the editor on the snippet',
  });
  assert.equal(await driver.findElement(By.id('snippet-content')).getAttribute('value'), 'Hello there,\nand welcome.');
  assert.equal(await driver.findElement(By.id('snippet-category')).getAttribute('value'), 'Chat');

  await fillEditor({ title: 'Greeting, edited' });
  await saveEditor();
  await waitFor(async () => (await snippetTitles())[0] === 'Greeting, edited', { what: 'the edited snippet on top' });
  const rows = await sqlSelect(driver, 'SELECT title, content, category, updated_at FROM snippets ORDER BY id');
  assert.equal(rows.length, 2);
  assert.equal(rows[0].title, 'Greeting, edited');
  assert.equal(rows[0].content, 'Hello there,\nand welcome.');
  assert.notEqual(rows[0].updated_at, '2020-01-01 00:00:00');
  assert.equal(rows[1].updated_at, '2020-01-01 00:00:00');
});

testWithin('choosing a snippet to copy only says "Copied" and hides the panel', async () => {
  await shiftClick(driver, await rowWithLabel(driver, 'Address'));
  await waitFor(async () => (await toastText(driver)) === 'Copied', { what: 'the "Copied" toast' });
  await waitFor(async () => (await clipboard.read()) === '221B Baker Street', { what: 'the snippet on the clipboard' });
  await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'the panel to hide' });
});

testWithin('deleting a snippet removes its row and its record', async () => {
  await showPanel(desktop, driver);
  // After a choice the panel starts again on History.
  assert.equal(await activeTab(driver), 'History');
  await pressKeys(driver, Key.CONTROL, '2');
  await waitFor(async () => (await activeTab(driver)) === 'Snippets', { what: 'the Snippets tab' });
  await hoverRow(driver, 'Address');
  await (await rowButton(driver, 'Address', 'Delete snippet')).click();
  await waitFor(async () => (await snippetTitles()).join() === 'Greeting, edited', { what: 'the row to go' });
  assert.deepEqual(await sqlSelect(driver, "SELECT id FROM snippets WHERE title = 'Address'"), []);
});

testWithin('a history entry saved to snippets is listed under the Snippets tab', async () => {
  // Toast timers do not cancel each other: the "Copied" of an earlier test,
  // still counting down, would hide this test's toast before it is seen.
  await sleep(TOAST_MS);
  await switchTo('History');
  await clipboard.copy('kept for later');
  await waitFor(async () => (await historyRows(driver))[0]?.label === 'kept for later', { what: 'the capture' });
  await hoverRow(driver, 'kept for later');
  await (await rowButton(driver, 'kept for later', 'Save to Snippets')).click();
  await waitFor(async () => (await toastText(driver)) === 'Saved to Snippets', { what: 'the toast' });
  await switchTo('Snippets');
  await waitFor(async () => (await snippetRows(driver)).some((r) => r.title === '' && r.content === 'kept for later'), {
    what: 'the saved entry among the snippets',
  });
});

const sha256 = (text) => createHash('sha256').update(text).digest('hex');

testWithin('a lowered history limit trims the unpinned history at the next new capture', async () => {
  await switchTo('History');
  // Fourteen older entries, one of them pinned, all older than anything
  // captured during this test.
  for (let i = 1; i <= 14; i++) {
    const content = `old entry ${i}`;
    await sqlExecute(
      driver,
      "INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at) VALUES ($1, 'text', $1, $2, $3, $4)",
      [content, sha256(content), i === 1 ? 1 : 0, `2020-01-01 00:00:${String(i).padStart(2, '0')}`],
    );
  }
  // Switching tabs loads the list afresh, with the rows just written.
  await switchTo('Snippets');
  await switchTo('History');
  await waitFor(async () => (await historyRows(driver)).some((r) => r.label === 'old entry 14'), {
    what: 'the older entries listed',
  });
  const unpinned = async () =>
    (await sqlSelect(driver, 'SELECT COUNT(*) AS n FROM clipboard_history WHERE is_pinned = 0'))[0].n;
  const before = await unpinned();
  assert.ok(before > 10, `more than 10 unpinned rows to start with (${before})`);

  await pressKeys(driver, Key.CONTROL, ',');
  const limit = await waitFor(async () => (await driver.findElements(By.id('history-limit')))[0], {
    what: 'the limit field',
  });
  await waitFor(async () => (await limit.getAttribute('value')) === '500', { what: 'the stored limit in the field' });
  await limit.clear();
  await limit.sendKeys('10');
  await (await driver.findElement(byText('Save', 'button'))).click();
  await waitFor(() => driver.findElement(byText('Saved', 'button')), { what: 'the "Saved" confirmation' });
  assert.deepEqual(await sqlSelect(driver, "SELECT value FROM settings WHERE key = 'history_limit'"), [{ value: '10' }]);
  // Saving trims nothing by itself.
  assert.equal(await unpinned(), before);
  await pressKeys(driver, Key.ESCAPE);

  await clipboard.copy('the capture that trims');
  await waitFor(async () => (await unpinned()) === 10, { what: 'the trim to 10 unpinned rows' });
  const kept = await sqlSelect(driver, 'SELECT content FROM clipboard_history WHERE is_pinned = 1');
  assert.deepEqual(kept, [{ content: 'old entry 1' }]);
  const newest = await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content = 'the capture that trims'");
  assert.equal(newest.length, 1);
});

testWithin('clearing the history needs a second press and keeps pinned entries and snippets', async () => {
  const snippetsBefore = await sqlSelect(driver, 'SELECT id FROM snippets ORDER BY id');
  await pressKeys(driver, Key.CONTROL, ',');
  const danger = await waitFor(async () => (await driver.findElements(By.css('.danger-btn')))[0], {
    what: 'the clear button',
  });
  // The overlay slides in from transparent; WebDriver reads no text until
  // it is visible.
  await waitFor(async () => (await danger.getText()) === 'Clear All History (keep pinned)', { what: 'the idle button' });
  // The settings have grown taller than the panel: the button is scrolled to
  // as a user would, before it is pressed.
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", danger);
  await danger.click();
  await waitFor(async () => (await danger.getText()) === 'Click Again to Confirm', { what: 'the armed button' });
  // One press deletes nothing.
  assert.ok((await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE is_pinned = 0')).length > 0);
  await danger.click();
  await waitFor(async () => (await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE is_pinned = 0')).length === 0, {
    what: 'the unpinned rows to be deleted',
  });
  assert.deepEqual(await sqlSelect(driver, 'SELECT content FROM clipboard_history'), [{ content: 'old entry 1' }]);
  assert.deepEqual(await sqlSelect(driver, 'SELECT id FROM snippets ORDER BY id'), snippetsBefore);
  await pressKeys(driver, Key.ESCAPE);
  await waitFor(async () => (await historyRows(driver)).map((r) => r.label).join() === 'old entry 1', {
    what: 'the list to keep only the pinned entry',
  });
});
