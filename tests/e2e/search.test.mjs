// The search in the real application: words in any order, any case and one
// typo, ranked in groups with the words marked in the rows; a screenshot
// found by the text in it once the background reader has read it; the
// filter by kind from the keyboard.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import webdriver from 'selenium-webdriver';
import { testWithin, showPanel, panelSuite, sqlSelect, uniqueText, waitFor } from './harness.mjs';
import { historyRows, pressKeys, searchField } from './panel.mjs';

const { By, Key } = webdriver;

const suite = panelSuite();

const labels = async () => (await historyRows(suite.driver)).map((r) => r.label);
const marks = () =>
  suite.driver.executeScript(
    "return Array.from(document.querySelectorAll('.panel-content .row-label mark'), (m) => m.textContent);",
  );

async function copyAndWaitForTop(text) {
  await suite.clipboard.copy(text);
  await waitFor(async () => (await sqlSelect(suite.driver, 'SELECT id FROM clipboard_history WHERE content = $1', [text])).length === 1, {
    what: 'the copy stored',
  });
}

async function search(text) {
  const field = await searchField(suite.driver);
  await field.click();
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  if (text !== '') await field.sendKeys(text);
}

testWithin('words in any order, any case and one typo are found, the whole query first, the words marked', async () => {
  const { driver } = suite;
  await showPanel(suite.desktop, driver);
  const tag = uniqueText('zq').replace(/\W/g, '');
  const phrase = `the staging pipeline ${tag}`;
  const reordered = `${tag} pipeline for staging`;
  const typo = `${tag} stagign pipeline`;
  const city = `${tag} Wir fahren nach München`;
  const long = `${'.'.repeat(2100)} a kaleidoscope ${tag} ${'.'.repeat(2200)}`;
  for (const text of [phrase, reordered, typo, city, long]) await copyAndWaitForTop(text);

  // One typo is allowed, so the rows may already match while the query's
  // last letter is still on its way: each wait also waits for the tag
  // marked whole, the sign that the whole query has been searched.
  await search(`staging pipeline ${tag}`);
  await waitFor(
    async () =>
      (await labels()).join('|') === [phrase, reordered, typo].join('|') && ((await marks())[0] ?? '').endsWith(tag),
    { what: 'the phrase, then the words in another order, then the typo' },
  );
  assert.deepEqual((await marks()).slice(0, 1), [`staging pipeline ${tag}`]);

  await search(`MÜNCHEN ${tag}`);
  await waitFor(async () => (await labels()).join('|') === city && (await marks()).includes(tag), { what: 'München found by MÜNCHEN' });
  assert.deepEqual(await marks(), [tag, 'München']);

  await search(`kaleidoscpoe ${tag}`);
  await waitFor(async () => (await labels()).length === 1 && (await marks()).includes('kaleidoscope'), {
    what: 'the long entry found by a typo, its match marked',
  });
  const [row] = await labels();
  assert.ok(row.startsWith('…') && row.includes('kaleidoscope'), `the row shows the part around the match: ${row}`);
});

testWithin('a screenshot is found by a word of its text once it has been read', async () => {
  const { driver } = suite;
  await showPanel(suite.desktop, driver);
  await search('');
  const dir = mkdtempSync(join(tmpdir(), 'orvane-search-'));
  try {
    const png = join(dir, 'sentence.png');
    execFileSync('convert', [
      '-size', '1000x140', 'xc:white', '-font', 'DejaVu-Sans', '-pointsize', '40', '-fill', 'black',
      '-annotate', '+20+85', 'Quarterly invoice overdue since Friday', `png:${png}`,
    ]);
    await suite.clipboard.copy(readFileSync(png), 'image/png');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  await waitFor(async () => (await historyRows(driver))[0]?.image, { what: 'the image row' });
  // The fact the search waits on: the reader has stored the image's text.
  await waitFor(
    async () =>
      (await sqlSelect(driver, "SELECT text FROM image_text JOIN clipboard_history ON id = entry_id WHERE content_type = 'image' ORDER BY id DESC LIMIT 1"))[0]
        ?.text?.toLowerCase()
        .includes('invoice'),
    { timeout: 120000, interval: 250, what: 'the text of the image to be read' },
  );
  await search('INVOICE friday');
  await waitFor(async () => {
    const rows = await historyRows(driver);
    return rows.length === 1 && rows[0].image;
  }, { what: 'the screenshot found by its words' });
  assert.deepEqual((await marks()).map((m) => m.toLowerCase()), ['invoice', 'friday']);
});

testWithin('the filter by kind is chosen from the keyboard and kept while searching', async () => {
  const { driver } = suite;
  await showPanel(suite.desktop, driver);
  const tag = uniqueText('kind').replace(/\W/g, '');
  await copyAndWaitForTop(`https://example.org/${tag}`);
  await copyAndWaitForTop(`see https://example.org/${tag}`);
  await search(tag);
  await waitFor(async () => (await labels()).length === 2, { what: 'both texts' });
  const chosen = () => driver.findElement(By.css('.kind-filter [aria-checked="true"]')).getText();
  assert.equal(await chosen(), 'All');
  // Alt+Right from the search field: Text, then Images, then Links.
  for (const expected of ['Text', 'Images', 'Links']) {
    await pressKeys(driver, Key.ALT, Key.ARROW_RIGHT);
    await waitFor(async () => (await chosen()) === expected, { what: `${expected} chosen` });
  }
  await waitFor(async () => (await labels()).join('|') === `https://example.org/${tag}`, { what: 'the link alone' });
  await search(`example ${tag}`);
  await waitFor(async () => (await labels()).join('|') === `https://example.org/${tag}`, {
    what: 'the filter kept while the search changes',
  });
  await pressKeys(driver, Key.ALT, Key.ARROW_RIGHT);
  await waitFor(async () => (await chosen()) === 'All', { what: 'All again' });
});
