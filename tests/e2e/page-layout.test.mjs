// The page as laid out by the real web view: the preview card in a panel
// first shown wide from the tray, and snippets whose title is empty.
import assert from 'node:assert/strict';
import webdriver from 'selenium-webdriver';
import { testWithin, invoke, panelSuite, showPanel, sqlExecute, uniqueText, waitFor } from './harness.mjs';
import { hoverRow, pressKeys, previewCard, activeTab, snippetRows } from './panel.mjs';

const { Key } = webdriver;

// The panel stays hidden at start: the first show is the test's own.
const suite = panelSuite({ tray: true, show: false });

// Shown from the tray icon: placed under it, 1368 px wide.
async function showWideFromTray() {
  const { driver, desktop, tray } = suite;
  await invoke(driver, 'hide_window', {});
  await showPanel(desktop, driver, { show: () => tray.click('Activate', 1500, 10) });
  await waitFor(() => driver.executeScript('return window.innerWidth === 1368'), { what: 'the page 1368 px wide' });
}

testWithin('the card shows in a panel first shown wide soon after start', async () => {
  const { driver, clipboard } = suite;
  // First shown from the tray at once, while the page is still new: no
  // resize event reaches a page hidden since load.
  await showWideFromTray();
  const text = uniqueText('first show');
  await clipboard.copy(text);
  await hoverRow(driver, text);
  const card = await waitFor(() => previewCard(driver), { what: 'the preview card' });
  assert.equal(card.text, text);
});

testWithin('a snippet with an empty title keeps an empty first line, in its row and on its card', async () => {
  const { driver } = suite;
  await showWideFromTray();
  const content = uniqueText('untitled');
  await sqlExecute(driver, 'INSERT INTO snippets (title, content, category) VALUES ($1, $2, NULL)', ['', content]);
  await pressKeys(driver, Key.CONTROL, '2');
  await waitFor(async () => (await activeTab(driver)) === 'Snippets', { what: 'the Snippets tab' });
  await waitFor(async () => (await snippetRows(driver)).some((r) => r.content === content), { what: 'the snippet row' });

  const sizes = await driver.executeScript(`
    const row = Array.from(document.querySelectorAll('.panel-content .item-row'))
      .find((r) => r.querySelector('.snippet-content')?.textContent === arguments[0]);
    return { row: row.getBoundingClientRect().height, title: row.querySelector('.snippet-title').getBoundingClientRect().height };`,
    content);
  assert.deepEqual(sizes, { row: 48, title: 20 });

  await driver.executeScript('document.activeElement.blur()');
  const row = await driver.executeScript(
    `return Array.from(document.querySelectorAll('.panel-content .item-row'))
       .find((r) => r.querySelector('.snippet-content')?.textContent === arguments[0]);`,
    content,
  );
  await driver.actions().move({ origin: await driver.findElement(webdriver.By.css('.search-bar')) }).move({ origin: row }).perform();
  await waitFor(() => previewCard(driver), { what: 'the snippet card' });
  const titleHeight = await driver.executeScript(
    'return document.querySelector(".preview-card .preview-snippet-title").getBoundingClientRect().height',
  );
  assert.equal(titleHeight, 20);
});

testWithin('the panel text is set in the font the whole macOS font stack gives on this desktop', async () => {
  const { driver } = suite;
  // The page starts its stack at system-ui off macOS; the names before it
  // must not have been the ones choosing the font.
  const widths = await driver.executeScript(`
    const sample = 'Copy something to get started 0123456789 WWW iii';
    const measure = (family, weight) => {
      const span = document.createElement('span');
      span.style.cssText = 'position:absolute;white-space:nowrap;font-size:13px';
      span.style.fontFamily = family;
      span.style.fontWeight = weight;
      span.textContent = sample;
      document.body.append(span);
      const width = span.getBoundingClientRect().width;
      span.remove();
      return width;
    };
    const full = '-apple-system, BlinkMacSystemFont, "SF Pro Text", system-ui, sans-serif';
    return [400, 500, 600].map((weight) => [measure('var(--font-ui)', weight), measure(full, weight)]);`);
  for (const [used, full] of widths) assert.equal(used, full);
});
