// Formatted text and copies of files, in the real application under Xvfb:
// an owner offering several targets (as browsers, editors and file managers
// do) is captured with them, and choosing the entry offers each target
// again with the same bytes, so a rich editor pastes the formatting and a
// file manager the files. Ctrl+Shift+Enter offers the text alone.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import webdriver from 'selenium-webdriver';
import {
  panelSuite,
  repoRoot,
  showPanel,
  sqlSelect,
  startProcess,
  stopProcess,
  testWithin,
  uniqueText,
  waitFor,
} from './harness.mjs';
import { historyRows, hoverRow, searchField, toastText } from './panel.mjs';

const { Key } = webdriver;
// With a tray icon: shown from it the window is wide enough for the card.
const suite = panelSuite({ tray: true, show: false });

async function showWide() {
  const { driver, desktop, tray } = suite;
  await showPanel(desktop, driver, { show: () => tray.click('Activate', 1500, 10) });
  await waitFor(() => driver.executeScript('return window.innerWidth === 1368'), { what: 'the page 1368 px wide' });
}
const ownerScript = join(repoRoot, 'tests', 'e2e', 'support', 'multi_target_owner.py');

// Starts an owner offering `targets` (name to bytes) and waits until it
// holds the clipboard; stopped by its pid at the end of the test.
async function offer(targets) {
  const encoded = Object.fromEntries(Object.entries(targets).map(([name, bytes]) => [name, Buffer.from(bytes).toString('base64')]));
  const owner = startProcess('/usr/bin/python3', [ownerScript, JSON.stringify(encoded)], {
    env: suite.desktop.env,
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  await waitFor(() => owner.output.includes('ready'), { what: 'the owner to take the clipboard' });
  return owner;
}

async function targetsOnTheClipboard() {
  return (await suite.clipboard.readBytes('TARGETS')).toString('utf8').split('\n').filter(Boolean);
}

// Replaces the search field's text with `words`, as typing does.
async function typeSearch(search, words) {
  await search.clear();
  await search.sendKeys(words);
  await waitFor(async () => (await search.getAttribute('value')) === words, { what: `"${words}" in the search field` });
}

// Chooses the entry found by `words` from the search field with `keys`
// (Shift+Enter: copy only; Ctrl+Shift+Enter: the text alone).
async function choose(words, ...keys) {
  const { driver } = suite;
  await showWide();
  const search = await searchField(driver);
  await typeSearch(search, words);
  await waitFor(async () => (await historyRows(driver)).length === 1, {
    what: `the search for "${words}" to list one row`,
  }).catch(async (failure) => {
    throw new Error(`${failure.message}; listed: ${JSON.stringify(await historyRows(driver))}, field: ${await search.getAttribute('value')}`);
  });
  await search.sendKeys(Key.chord(...keys));
}

const utf16WithBom = (text) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);

// Each case: what the owner offers, how the entry is stored, and what
// choosing it offers again (target to the exact bytes).
function cases() {
  const rich = uniqueText('formatted');
  const wide = uniqueText('wide html');
  const dir = mkdtempSync(join(tmpdir(), 'orvane files '));
  const present = join(dir, `present ${Date.now()}.txt`);
  writeFileSync(present, 'only the list is kept');
  const gone = join(dir, 'gone é.txt');
  const uris = [present, gone].map((path) => `file://${encodeURI(path)}`);
  const copied = `copy\n${uris.join('\n')}`;
  const listed = `${uris.join('\r\n')}\r\n`;
  return {
    dir,
    table: [
      {
        name: 'formatted text',
        search: rich,
        targets: { 'text/html': `<meta charset="utf-8"><b>${rich}</b> <i>é</i>`, UTF8_STRING: `${rich} é` },
        stored: { content: `${rich} é`, content_type: 'text' },
        formats: { 'text/html': `<meta charset="utf-8"><b>${rich}</b> <i>é</i>` },
        offeredBack: { 'text/html': `<meta charset="utf-8"><b>${rich}</b> <i>é</i>`, UTF8_STRING: `${rich} é` },
        plainText: `${rich} é`,
        rowLabel: `${rich} é`,
        card: { html: `<b>${rich}</b> <i>é</i>`, files: [] },
      },
      {
        name: 'formatted text offered as UTF-16 HTML',
        search: wide,
        targets: { 'text/html': utf16WithBom(`<p>${wide} \u{1F600}</p>`), UTF8_STRING: wide },
        stored: { content: wide, content_type: 'text' },
        formats: { 'text/html': `<p>${wide} \u{1F600}</p>` },
        offeredBack: { 'text/html': `<p>${wide} \u{1F600}</p>`, UTF8_STRING: wide },
        plainText: wide,
        rowLabel: wide,
        card: { html: `<p>${wide} \u{1F600}</p>`, files: [] },
      },
      {
        name: 'a copy of files',
        search: 'gone é',
        targets: {
          'x-special/gnome-copied-files': copied,
          'text/uri-list': listed,
          UTF8_STRING: `${present}\n${gone}`,
        },
        stored: { content: uris.join('\n'), content_type: 'files' },
        formats: { 'text/uri-list': listed, 'x-special/gnome-copied-files': copied },
        offeredBack: { 'x-special/gnome-copied-files': copied, 'text/uri-list': listed, UTF8_STRING: `${present}\n${gone}` },
        plainText: `${present}\n${gone}`,
        rowLabel: 'gone é.txt2 files',
        card: { html: null, files: [`${present}exists`, `${gone}missing`] },
      },
    ],
  };
}

const { dir, table } = cases();

for (const c of table) {
  testWithin(`${c.name}: kept with its targets and offered again byte for byte`, async () => {
    const { driver, clipboard } = suite;
    const owner = await offer(c.targets);
    try {
      await waitFor(
        async () =>
          (await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE content = $1 AND content_type = $2', [
            c.stored.content,
            c.stored.content_type,
          ])).length === 1,
        { timeout: 15000, what: `the ${c.name} stored` },
      );
      const [{ id }] = await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE content = $1', [c.stored.content]);
      await waitFor(async () => (await sqlSelect(driver, 'SELECT count(*) AS n FROM entry_formats WHERE entry_id = $1', [id]))[0].n > 0, {
        what: 'its formats stored',
      });
      const rows = await sqlSelect(driver, 'SELECT target, data FROM entry_formats WHERE entry_id = $1', [id]);
      assert.deepEqual(Object.fromEntries(rows.map((r) => [r.target, r.data])), c.formats);

      // Another copy takes the clipboard, and the owner is gone.
      await clipboard.copy(uniqueText('in between'));
      await waitFor(() => owner.output.includes('lost'), { what: 'the owner to lose the clipboard' });
    } finally {
      await stopProcess(owner);
    }

    // The card: the formatting rendered (sanitised), or each path and
    // whether it still exists.
    await showWide();
    await typeSearch(await searchField(driver), c.search);
    const [found] = await waitFor(
      async () => {
        const rows = await historyRows(driver);
        return rows.length === 1 && rows[0].label.includes(c.rowLabel) ? rows : null;
      },
      { what: `the search to list the row showing "${c.rowLabel}" alone` },
    );
    await hoverRow(driver, found.label);
    const shown = () =>
      driver.executeScript(`
        const card = document.querySelector('.preview-card');
        return card && {
          html: card.querySelector('.preview-html')?.innerHTML ?? null,
          files: Array.from(card.querySelectorAll('.preview-file'), (li) => li.textContent),
        };`);
    // Compared field by field: an object's keys may come back from the
    // driver in another order.
    const asShown = (card) => JSON.stringify(card && [card.html, card.files]);
    await waitFor(async () => asShown(await shown()) === asShown(c.card), {
      what: 'the card showing the entry',
    }).catch(async (failure) => {
      throw new Error(`${failure.message}; card: ${JSON.stringify(await shown())}`);
    });

    await choose(c.search, Key.SHIFT, Key.ENTER);
    await waitFor(async () => (await toastText(driver)) === 'Copied', { what: 'the "Copied" toast' });
    for (const [target, bytes] of Object.entries(c.offeredBack)) {
      await waitFor(async () => (await clipboard.readBytes(target).catch(() => Buffer.alloc(0))).equals(Buffer.from(bytes)), {
        what: `${target} offered again with the same bytes`,
      });
    }

    // Ctrl+Shift+Enter: the text alone, none of the other targets.
    await choose(c.search, Key.CONTROL, Key.SHIFT, Key.ENTER);
    await waitFor(async () => !(await targetsOnTheClipboard()).some((t) => t in c.formats), {
      what: 'the clipboard to offer the text alone',
    });
    assert.equal((await clipboard.readBytes('UTF8_STRING')).toString('utf8'), c.plainText);
  });
}

testWithin('a link offered as a URI list stays a text entry', async () => {
  const { driver } = suite;
  const link = `https://example.org/${uniqueText('page').replace(/\W/g, '-')}`;
  const owner = await offer({ 'text/uri-list': `${link}\r\n`, UTF8_STRING: link });
  try {
    await waitFor(async () => (await sqlSelect(driver, 'SELECT content_type FROM clipboard_history WHERE content = $1', [link])).length === 1, {
      timeout: 15000,
      what: 'the link stored',
    });
    assert.deepEqual(await sqlSelect(driver, 'SELECT content_type FROM clipboard_history WHERE content = $1', [link]), [
      { content_type: 'text' },
    ]);
  } finally {
    await stopProcess(owner);
  }
});

process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
