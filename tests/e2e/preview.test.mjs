// The preview card beside the panel, and the keys that act on the hovered
// row. The card needs a window wide enough for panel, gap and card (1108 px
// and more): a click on the tray icon shows the panel 1368 px wide, so a
// stand-in desktop panel hosts the icon and the test clicks it.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import webdriver from 'selenium-webdriver';
import {
  startDesktop,
  startSession,
  testWithin,
  clipboardOf,
  showPanel,
  startTrayHost,
  invoke,
  sqlSelect,
  solidPng,
  waitFor,
  sleep,
} from './harness.mjs';
import { historyRows, hoverRow, pressKeys, previewCard, activeTab, snippetRows } from './panel.mjs';

const { By, Key } = webdriver;

let desktop;
let tray;
let session;
let clipboard;
let driver;

const LONG_TEXT = ['First line of a longer note,', '  the second one indented,', 'and a third: ' + 'x'.repeat(300)].join('\n');

before(async () => {
  desktop = await startDesktop();
  tray = await startTrayHost(desktop);
  session = await startSession(desktop);
  driver = session.driver;
  clipboard = clipboardOf(desktop);
  await showPanel(desktop, driver);
  for (const text of [LONG_TEXT, 'short entry']) {
    await clipboard.copy(text);
    await waitFor(async () => (await historyRows(driver)).some((r) => r.label === text.split('\n')[0] || r.label.startsWith(text.slice(0, 20))), {
      what: `the capture of ${JSON.stringify(text.slice(0, 20))}`,
    });
  }
});

after(async () => {
  await clipboard?.stop();
  await session?.stop();
  await tray?.stop();
  await desktop?.stop();
});

const longLabel = async () => (await historyRows(driver)).find((r) => r.label.startsWith('First line'))?.label;

async function pointerToSearchBar() {
  await driver.actions().move({ origin: await driver.findElement(By.css('.search-bar')) }).perform();
}

testWithin('in the narrow window a hovered row is marked but no card is shown', async () => {
  assert.equal(await driver.executeScript('return window.innerWidth'), 680);
  await hoverRow(driver, 'short entry');
  // Absence can only be seen by waiting past the card's delay.
  await sleep(900);
  assert.equal(await previewCard(driver), null);
  assert.ok((await historyRows(driver)).find((r) => r.label === 'short entry').hovered);
  await pointerToSearchBar();
});

testWithin('resting on a row shows the card with the whole content, its facts and key hints', async () => {
  // Shown again from the tray icon: placed under it, 1368 px wide.
  await invoke(driver, 'hide_window', {});
  await showPanel(desktop, driver, { show: () => tray.click('Activate', 1500, 10) });
  await waitFor(() => driver.executeScript('return window.innerWidth === 1368'), { what: 'the page 1368 px wide' });
  await hoverRow(driver, await longLabel());
  // A long text is listed by its preview; the card reads the whole content
  // back from the history and shows it once there.
  const card = await waitFor(
    async () => {
      const shown = await previewCard(driver);
      return shown?.text === LONG_TEXT ? shown : null;
    },
    { what: 'the preview card with the whole content' },
  );
  assert.equal(card.text, LONG_TEXT);
  assert.deepEqual(card.factNames, ['Type', 'Length', 'Copied']);
  assert.equal(card.facts.Type, 'Text');
  assert.equal(card.facts.Length, `${LONG_TEXT.length.toLocaleString('en-US')} characters`);
  assert.ok(card.facts.Copied.length > 0);
  assert.deepEqual(card.hints, ['Press Alt+Del to delete.', 'Press Alt+P to pin.']);
  // Left of the panel, 8 px apart, inside the window.
  assert.equal(card.width, 420);
  assert.equal(card.right, 1368 - 688);
});

testWithin('moving to another row brings its card; leaving the rows removes it at once', async () => {
  await hoverRow(driver, 'short entry');
  const card = await waitFor(async () => {
    const shown = await previewCard(driver);
    return shown?.text === 'short entry' && shown;
  }, { what: 'the card of the second row' });
  assert.equal(card.facts.Length, '11 characters');
  await pointerToSearchBar();
  await waitFor(async () => (await previewCard(driver)) === null, { what: 'the card to go' });
});

testWithin('an image entry shows the picture and its size', async () => {
  await clipboard.copy(solidPng(120, 80, [200, 60, 40]), 'image/png');
  await waitFor(async () => (await historyRows(driver))[0]?.image, { what: 'the image row' });
  await hoverRow(driver, 'Image120×80');
  // The card shows at once; the picture follows once it has been read back.
  const card = await waitFor(async () => {
    const shown = await previewCard(driver);
    return shown?.image && shown;
  }, { what: 'the image card with its picture' });
  assert.equal(card.image, 'clipboard image');
  assert.deepEqual(card.factNames, ['Type', 'Size', 'Copied']);
  assert.equal(card.facts.Size, '120 × 80');
  assert.equal(card.facts.Type, 'Image');
  const loaded = await driver.executeScript(
    'const img = document.querySelector(".preview-card img"); return img.complete && img.naturalWidth;',
  );
  assert.equal(loaded, 120);
  await pointerToSearchBar();
});

testWithin('Alt+P pins and Alt+Backspace deletes the hovered entry', async () => {
  // Shortcuts on the hovered row stand back while the search field has the
  // focus (it holds it from the start).
  await driver.executeScript('document.activeElement.blur()');
  const id = (await sqlSelect(driver, "SELECT id FROM clipboard_history WHERE content = 'short entry'"))[0].id;
  await hoverRow(driver, 'short entry');
  await pressKeys(driver, Key.ALT, 'p');
  await waitFor(async () => (await historyRows(driver)).find((r) => r.label === 'short entry')?.pinned, {
    what: 'the pin mark',
  });
  assert.deepEqual(await sqlSelect(driver, 'SELECT is_pinned FROM clipboard_history WHERE id = $1', [id]), [
    { is_pinned: 1 },
  ]);
  const card = await waitFor(async () => {
    const shown = await previewCard(driver);
    return shown?.hints[1] === 'Press Alt+P to unpin.' && shown;
  }, { what: 'the card to offer unpinning' });
  assert.equal(card.text, 'short entry');

  await pressKeys(driver, Key.ALT, Key.BACK_SPACE);
  await waitFor(async () => !(await historyRows(driver)).some((r) => r.label === 'short entry'), {
    what: 'the row to go',
  });
  assert.deepEqual(await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE id = $1', [id]), []);
  await waitFor(async () => (await previewCard(driver)) === null, { what: 'the card of the deleted entry to go' });
  await pointerToSearchBar();
});

testWithin('a snippet card shows title, category and content; Alt+E opens it in the editor', async () => {
  await pressKeys(driver, Key.CONTROL, '2');
  await waitFor(async () => (await activeTab(driver)) === 'Snippets', { what: 'the Snippets tab' });
  await (await driver.findElement(By.xpath('//button[normalize-space(.)="+ New Snippet"]'))).click();
  await (await driver.findElement(By.id('snippet-title'))).sendKeys('Signature');
  await (await driver.findElement(By.id('snippet-content'))).sendKeys('Kind regards,', Key.ENTER, 'R.');
  await (await driver.findElement(By.id('snippet-category'))).sendKeys('Mail');
  await (await driver.findElement(By.xpath('//button[normalize-space(.)="Save"]'))).click();
  await waitFor(async () => (await snippetRows(driver)).length === 1, { what: 'the snippet row' });

  await driver.executeScript('document.activeElement.blur()');
  await hoverRow(driver, 'Signature');
  const card = await waitFor(() => previewCard(driver), { what: 'the snippet card' });
  assert.equal(card.title, 'Signature');
  assert.equal(card.text, 'Kind regards,\nR.');
  assert.equal(card.facts.Length, '16 characters');
  assert.deepEqual(card.factNames, ['Length', 'Updated', 'Created']);
  assert.ok(await driver.executeScript('return document.querySelector(".preview-card .badge")?.textContent === "Mail"'));
  assert.deepEqual(card.hints, ['Press Alt+E to edit.', 'Press Alt+Del to delete.']);

  await pressKeys(driver, Key.ALT, 'e');
  await waitFor(() => driver.executeScript('return document.querySelector(".overlay-title")?.textContent === "Edit Snippet"'), {
    what: 'the editor on the hovered snippet',
  });
  assert.equal(await driver.findElement(By.id('snippet-title')).getAttribute('value'), 'Signature');
});
