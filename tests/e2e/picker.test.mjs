// The picker as a user relies on it, in the real application: one current
// row that every key acts on, keys typed during the search's debounce, a
// fresh start after a choice, every entry reachable, the style sheet whole,
// deletes undone, Enter on a focused button, and a list that stays where it
// was scrolled. One case per behaviour; each failed before its mend.
import assert from 'node:assert/strict';
import webdriver from 'selenium-webdriver';
import { testWithin, showPanel, panelMapState, panelSuite, sqlSelect, sqlExecute, invoke, uniqueText, waitFor, startProcess } from './harness.mjs';
import { historyRows, hoverRow, pressKeys, activeTab, searchField } from './panel.mjs';

const { Key, By } = webdriver;

const suite = panelSuite();

const currentLabel = () =>
  suite.driver.executeScript(
    "return document.querySelector('.panel-content .item-row.is-current .row-label')?.textContent.trim() ?? null",
  );
const idOf = async (text) =>
  (await sqlSelect(suite.driver, 'SELECT id, is_pinned FROM clipboard_history WHERE content = $1', [text]))[0];

async function capture(...texts) {
  for (const text of texts) {
    await suite.clipboard.copy(text);
    await waitFor(async () => (await historyRows(suite.driver)).some((r) => r.label === text), { what: `"${text}" listed` });
  }
}

async function hidden() {
  await waitFor(async () => (await panelMapState(suite.desktop)) === 'IsUnMapped', { what: 'the panel to hide' });
}

// Shown with an empty search on the History tab.
async function freshPanel() {
  const { driver, desktop } = suite;
  await showPanel(desktop, driver);
  if ((await activeTab(driver)) !== 'History') await pressKeys(driver, Key.CONTROL, '1');
  const search = await searchField(driver);
  if ((await search.getAttribute('value')) !== '') await search.sendKeys(Key.BACK_SPACE);
  await waitFor(async () => (await search.getAttribute('value')) === '', { what: 'an empty search' });
  return search;
}

testWithin('Alt+Delete deletes the row drawn current, not the one under the resting pointer', async () => {
  const { driver } = suite;
  await freshPanel();
  const texts = Array.from({ length: 8 }, () => uniqueText('current'));
  await capture(...texts);
  const labels = (await historyRows(driver)).map((r) => r.label);
  const pointed = labels[4];
  await hoverRow(driver, pointed);
  const search = await searchField(driver);
  await search.sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN);
  await waitFor(async () => (await currentLabel()) === labels[6], { what: 'the current row two below the pointer' });
  const drawn = await driver.executeScript("return document.querySelectorAll('.panel-content .item-row.is-current').length");
  assert.equal(drawn, 1);
  await pressKeys(driver, Key.ALT, Key.DELETE);
  await waitFor(async () => !(await historyRows(driver)).some((r) => r.label === labels[6]), { what: 'the current row deleted' });
  assert.ok((await historyRows(driver)).some((r) => r.label === pointed), 'the row under the pointer stays');
});

testWithin('Down pressed right after typing selects the second match of what was typed', async () => {
  const { driver, clipboard } = suite;
  const word = uniqueText('typed').replace(/[^a-z0-9]/g, '');
  const [first, second] = [`${word} one`, `${word} two`];
  await capture(first, second);
  const search = await freshPanel();
  // One burst, well inside the search's 150 ms wait: the list on show is
  // still the unfiltered one when Down and Enter arrive.
  await search.sendKeys(word, Key.ARROW_DOWN, Key.ENTER);
  await waitFor(async () => (await clipboard.read()) === first, { what: `the second match ("${first}") chosen` });
  await hidden();
});

testWithin('after a choice the next show starts fresh; after Escape it comes back as it was', async () => {
  const { driver, desktop, clipboard } = suite;
  const text = uniqueText('again');
  await capture(text);
  const search = await freshPanel();
  await search.sendKeys(text);
  await waitFor(async () => (await historyRows(driver)).length === 1, { what: 'the search to narrow the list' });
  await pressKeys(driver, Key.ESCAPE);
  await hidden();
  await showPanel(desktop, driver);
  assert.equal(await (await searchField(driver)).getAttribute('value'), text);
  assert.equal((await historyRows(driver)).length, 1);

  await pressKeys(driver, Key.ENTER);
  await waitFor(async () => (await clipboard.read()) === text, { what: 'the entry chosen' });
  await hidden();
  await showPanel(desktop, driver);
  assert.equal(await (await searchField(driver)).getAttribute('value'), '');
  assert.equal(await activeTab(driver), 'History');
  await waitFor(async () => (await historyRows(driver)).length > 1, { what: 'the whole history listed' });
  const rows = await historyRows(driver);
  await waitFor(async () => (await currentLabel()) === rows[0].label, { what: 'the first row current' });
});

testWithin('a deleted row comes back with its id and pin through Undo, and through Ctrl+Z', async () => {
  const { driver } = suite;
  const text = uniqueText('undo me');
  await capture(text);
  await freshPanel();
  await hoverRow(driver, text);
  await pressKeys(driver, Key.ALT, 'p');
  await waitFor(async () => (await idOf(text))?.is_pinned === 1, { what: 'the row pinned' });
  const before = await idOf(text);
  const place = (await historyRows(driver)).findIndex((r) => r.label === text);

  for (const undo of ['button', 'ctrl+z']) {
    await hoverRow(driver, text);
    await pressKeys(driver, Key.ALT, Key.DELETE);
    await waitFor(async () => (await idOf(text)) === undefined, { what: 'the row deleted' });
    const offer = await waitFor(async () => (await driver.findElements(By.css('.undo-toast')))[0], { what: 'the undo offer' });
    assert.match(await offer.getText(), /^Deleted\s*·\s*Undo$/);
    if (undo === 'button') await (await offer.findElement(By.css('button'))).click();
    else await pressKeys(driver, Key.CONTROL, 'z');
    await waitFor(async () => (await idOf(text)) !== undefined, { what: `the row back (${undo})` });
    assert.deepEqual(await idOf(text), before);
    await waitFor(async () => (await historyRows(driver)).findIndex((r) => r.label === text) === place, {
      what: 'the row back at its place',
    });
  }
});

async function run(command, ...args) {
  const child = startProcess(command, args, { env: suite.desktop.env });
  await waitFor(() => child.exitCode !== null, { what: `${command} ${args.join(' ')}` });
  assert.equal(child.exitCode, 0, `${command} ${args.join(' ')}: ${child.output}`);
}

testWithin('on Dvorak, Alt+P pins by the character typed, and the key in the QWERTY P place does not', async () => {
  const { driver } = suite;
  const text = uniqueText('dvorak');
  await capture(text);
  await freshPanel();
  await hoverRow(driver, text);
  await run('setxkbmap', 'us', 'dvorak');
  try {
    // Under Dvorak the keysym "l" sits on the key QWERTY calls P (code KeyP).
    await run('xdotool', 'key', 'alt+l');
    await run('xdotool', 'key', 'alt+p');
    await waitFor(async () => (await idOf(text))?.is_pinned === 1, { what: 'Alt+P (the character) to pin' });
    // Alt+L came first: had it pinned, Alt+P would have unpinned.
    assert.equal((await idOf(text)).is_pinned, 1);
  } finally {
    await run('setxkbmap', 'us');
  }
});

testWithin('Enter on a focused button does what the button does and chooses nothing', async () => {
  const { driver } = suite;
  await freshPanel();
  const before = await suite.clipboard.read();
  await driver.executeScript("document.querySelector('button[aria-label=\"Settings\"]').focus()");
  await pressKeys(driver, Key.ENTER);
  await waitFor(async () => (await driver.findElements(By.css('.settings-overlay'))).length === 1, { what: 'the settings open' });
  assert.equal(await panelMapState(suite.desktop), 'IsViewable');
  assert.equal(await suite.clipboard.read(), before);
  await pressKeys(driver, Key.ESCAPE);
});

testWithin('the pause bar, the switches and the overlays have their styles', async () => {
  const { driver } = suite;
  await freshPanel();
  const answer = await invoke(driver, 'set_capture_paused', { paused: true });
  assert.equal(answer.error, undefined);
  try {
    const bar = await waitFor(async () => (await driver.findElements(By.css('.pause-bar')))[0], { what: 'the pause bar' });
    const styles = await driver.executeScript(`
      const css = (sel, ...props) => { const s = getComputedStyle(document.querySelector(sel)); return props.map((p) => s.getPropertyValue(p)); };
      return { bar: css('.pause-bar', 'display', 'justify-content'), resume: css('.pause-bar-resume', 'border-top-style', 'border-radius') };`);
    assert.deepEqual(styles.bar, ['flex', 'space-between']);
    assert.deepEqual(styles.resume, ['none', '5px']);
    assert.ok(await bar.isDisplayed());
    await pressKeys(driver, Key.CONTROL, ',');
    await waitFor(async () => (await driver.findElements(By.css('.settings-overlay .switch-knob'))).length > 0, { what: 'the settings' });
    const settings = await driver.executeScript(`
      const css = (sel, ...props) => { const s = getComputedStyle(document.querySelector(sel)); return props.map((p) => s.getPropertyValue(p)); };
      const overlay = getComputedStyle(document.querySelector('.settings-overlay'));
      return {
        knob: css('.switch-knob', 'position', 'width', 'height', 'border-top-left-radius'),
        login: css('.settings-switch input', 'appearance', 'width', 'height'),
        overlay: [overlay.backgroundColor, overlay.backgroundImage.startsWith('linear-gradient')],
      };`);
    assert.deepEqual(settings.knob, ['absolute', '14px', '14px', '50%']);
    assert.deepEqual(settings.login, ['none', '30px', '18px']);
    // An opaque colour under the translucent overlay colour: nothing shows through.
    assert.match(settings.overlay[0], /^rgb\(/);
    assert.equal(settings.overlay[1], true);
    await pressKeys(driver, Key.ESCAPE);
  } finally {
    await invoke(driver, 'set_capture_paused', { paused: false });
  }
});

testWithin('End reaches the oldest of 500 entries, past the first 200 listed', async () => {
  const { driver } = suite;
  await sqlExecute(
    driver,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
     INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at)
     SELECT 'bulk ' || i, 'text', NULL, 'bulk-' || i, 0, datetime('2001-01-01', '+' || i || ' minutes') FROM n`,
  );
  await freshPanel();
  // The list is read again when the History tab is shown afresh.
  await pressKeys(driver, Key.CONTROL, '2');
  await pressKeys(driver, Key.CONTROL, '1');
  await waitFor(async () => (await historyRows(driver)).length > 0, { what: 'the list read again' });
  await pressKeys(driver, Key.END);
  await waitFor(async () => (await currentLabel()) === 'bulk 1', { what: 'the oldest entry current', timeout: 20000 });
  const listed = await driver.executeScript("return document.querySelectorAll('.panel-content .virtual-block')[0].style.height");
  assert.ok(parseFloat(listed) > 500 * 40, `every row listed (${listed})`);
});

testWithin('a new capture leaves a scrolled list where it is, below the pinned rows', async () => {
  const { driver } = suite;
  await freshPanel();
  await waitFor(async () => (await driver.executeScript("return document.querySelector('.panel-content .virtual-scroll').scrollHeight")) > 4000, {
    what: 'a long list',
  });
  await driver.executeScript("document.querySelector('.panel-content .virtual-scroll').scrollTop = 1824");
  const fresh = uniqueText('while scrolled');
  await suite.clipboard.copy(fresh);
  await waitFor(async () => (await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE content = $1', [fresh])).length === 1, {
    what: 'the capture stored',
  });
  await waitFor(
    async () => (await driver.executeScript("return document.querySelectorAll('.panel-content .virtual-row').length")) > 0,
    { what: 'rows drawn' },
  );
  const top = await driver.executeScript("return document.querySelector('.panel-content .virtual-scroll').scrollTop");
  // Rows measured apart from their estimate may move it a little; before,
  // it went back to the current row at the top.
  assert.ok(top > 1000, `the list stayed scrolled (scrollTop ${top})`);
  // The capture is listed first below the pinned rows.
  const order = await sqlSelect(driver, 'SELECT COUNT(*) AS n FROM clipboard_history WHERE is_pinned = 1');
  await driver.executeScript("document.querySelector('.panel-content .virtual-scroll').scrollTop = 0");
  await waitFor(async () => (await historyRows(driver))[order[0].n]?.label === fresh, { what: 'the capture first below the pins' });
});
