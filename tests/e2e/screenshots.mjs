// Pictures of the panel for a look by eye, light and dark: the history with
// text and image entries, the preview card, the snippets list, the editor
// and the settings. Not a test (nothing is asserted); run it by hand:
//   node screenshots.mjs [output directory, default /tmp/orvane-shots]
// Each view is saved twice: the web view's own picture (WebDriver) and the
// whole X screen (ImageMagick's import), which shows the window as mapped.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import webdriver from 'selenium-webdriver';
import {
  startDesktop,
  startSession,
  clipboardOf,
  pagePicture,
  showPanel,
  startTrayHost,
  invoke,
  screenPicture,
  solidPng,
  waitFor,
  sleep,
} from './harness.mjs';
import { historyRows, hoverRow, pressKeys, previewCard, rowButton, snippetRows } from './panel.mjs';

const { By, Key } = webdriver;
const out = process.argv[2] ?? '/tmp/orvane-shots';
mkdirSync(out, { recursive: true });

async function picture(desktop, driver, name) {
  // Let transitions and the overlays' slide-in finish first.
  await sleep(400);
  writeFileSync(join(out, `${name}.png`), await pagePicture(driver));
  await screenPicture(desktop, join(out, `${name}-screen.png`));
  console.log(`saved ${name}`);
}

async function fillSnippet(driver, title, content, category) {
  await (await driver.findElement(By.id('snippet-title'))).sendKeys(title);
  const lines = content.split('\n');
  await (await driver.findElement(By.id('snippet-content'))).sendKeys(
    ...lines.flatMap((line, i) => (i === 0 ? [line] : [Key.ENTER, line])),
  );
  if (category) await (await driver.findElement(By.id('snippet-category'))).sendKeys(category);
}

async function shoot(theme) {
  const desktop = await startDesktop();
  // WebKitGTK follows GTK's dark variant for prefers-color-scheme.
  if (theme === 'dark') desktop.env.GTK_THEME = 'Adwaita:dark';
  const tray = await startTrayHost(desktop);
  const session = await startSession(desktop);
  const { driver } = session;
  const clipboard = clipboardOf(desktop);
  try {
    await showPanel(desktop, driver);
    const scheme = await driver.executeScript('return matchMedia("(prefers-color-scheme: dark)").matches');
    console.log(`${theme}: prefers-color-scheme dark = ${scheme}`);
    const texts = [
      'https://example.org/a/rather/long/address/that/does/not/fit/on/one/line/of/the/panel?with=query&and=more',
      'meeting notes: bring the quarterly figures',
      'git commit -m "Fix the build"',
    ];
    await clipboard.copy(solidPng(1920, 1080, [52, 120, 246]), 'image/png');
    await waitFor(async () => (await historyRows(driver)).length === 1, { what: 'the first image' });
    for (const text of texts) {
      await clipboard.copy(text);
      await waitFor(async () => (await historyRows(driver))[0]?.label === text, { what: text });
    }
    await clipboard.copy(solidPng(64, 64, [240, 170, 40]), 'image/png');
    await waitFor(async () => (await historyRows(driver))[0]?.image, { what: 'the second image' });
    await hoverRow(driver, texts[1]);
    await (await rowButton(driver, texts[1], 'Pin')).click();
    await waitFor(async () => (await historyRows(driver)).some((r) => r.pinned), { what: 'the pin' });
    await hoverRow(driver, texts[2]);
    await picture(desktop, driver, `history-${theme}`);

    // From here on as a click on the tray icon shows it: 1368 px wide.
    await invoke(driver, 'hide_window', {});
    await showPanel(desktop, driver, { show: () => tray.click('Activate', 1500, 10) });
    await waitFor(() => driver.executeScript('return window.innerWidth === 1368'), { what: 'the wide window' });
    await driver.actions().move({ origin: await driver.findElement(By.css('.search-bar')) }).perform();
    await hoverRow(driver, texts[0]);
    await waitFor(() => previewCard(driver), { what: 'the card' });
    await picture(desktop, driver, `card-${theme}`);
    await hoverRow(driver, 'Image1920×1080');
    await waitFor(async () => (await previewCard(driver))?.image, { what: 'the image card' });
    await picture(desktop, driver, `card-image-${theme}`);
    await driver.actions().move({ origin: await driver.findElement(By.css('.search-bar')) }).perform();

    await pressKeys(driver, Key.CONTROL, '2');
    await waitFor(() => driver.executeScript('return document.body.textContent.includes("Save frequently used text")'), {
      what: 'the empty snippets view',
    });
    await picture(desktop, driver, `snippets-empty-${theme}`);
    const snippets = [
      ['Home address', '221B Baker Street\nLondon NW1 6XE', 'Address'],
      ['Signature', 'Kind regards,\nR. Example', ''],
      ['SQL: recent rows', 'SELECT * FROM clipboard_history ORDER BY created_at DESC LIMIT 20;', 'Code'],
    ];
    for (const [title, content, category] of snippets) {
      await (await driver.findElement(By.xpath('//button[contains(normalize-space(.), "New Snippet")]'))).click();
      await fillSnippet(driver, title, content, category);
      await (await driver.findElement(By.xpath('//button[normalize-space(.)="Save"]'))).click();
      await waitFor(async () => (await snippetRows(driver)).some((r) => r.title === title), { what: title });
    }
    await hoverRow(driver, 'Signature');
    await picture(desktop, driver, `snippets-${theme}`);
    await hoverRow(driver, 'Home address');
    await waitFor(() => previewCard(driver), { what: 'the snippet card' });
    await picture(desktop, driver, `card-snippet-${theme}`);
    await (await rowButton(driver, 'Home address', 'Edit snippet')).click();
    await waitFor(() => driver.findElement(By.css('.editor-overlay')), { what: 'the editor' });
    await picture(desktop, driver, `editor-${theme}`);
    await (await driver.findElement(By.css('[aria-label="Close editor"]'))).click();
    await (await driver.findElement(By.xpath('//button[contains(normalize-space(.), "New Snippet")]'))).click();
    await picture(desktop, driver, `editor-new-${theme}`);
    await (await driver.findElement(By.css('[aria-label="Close editor"]'))).click();

    await pressKeys(driver, Key.CONTROL, ',');
    await waitFor(() => driver.findElement(By.css('.settings-overlay')), { what: 'the settings' });
    await picture(desktop, driver, `settings-${theme}`);
    await (await driver.findElement(By.css('.danger-btn'))).click();
    await picture(desktop, driver, `settings-armed-${theme}`);
    await pressKeys(driver, Key.ESCAPE);

    await pressKeys(driver, Key.CONTROL, '1');
    await hoverRow(driver, texts[2]);
    await (await rowButton(driver, texts[2], 'Save to Snippets')).click();
    await waitFor(() => driver.findElement(By.css('.toast.show')), { what: 'the toast' });
    await picture(desktop, driver, `toast-${theme}`);
    await (await driver.findElement(By.css('input[name="search"]'))).sendKeys('nothing matches this');
    await waitFor(() => driver.executeScript('return document.body.textContent.includes("No results found")'), {
      what: 'the empty search',
    });
    await picture(desktop, driver, `search-empty-${theme}`);
  } finally {
    await clipboard.stop();
    await session.stop();
    await tray.stop();
    await desktop.stop();
  }
}

await shoot('light');
await shoot('dark');
