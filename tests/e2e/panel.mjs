// What the tests read from, and do to, the panel page over WebDriver. Rows
// are found by what they show, the way a user finds them.
import webdriver from 'selenium-webdriver';
import { waitFor } from './harness.mjs';

const { By } = webdriver;

// The rows of the list on show, top to bottom: label text, pin mark, and for
// an image its thumbnail's address.
export function historyRows(driver) {
  return driver.executeScript(`
    return Array.from(document.querySelectorAll('.panel-content .virtual-row'))
      .sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index))
      .map((slot) => slot.querySelector('.item-row'))
      .filter(Boolean)
      .map((row) => ({
        label: (row.querySelector('.row-label')?.textContent ?? '').trim(),
        pinned: !!row.querySelector('.row-pin-mark'),
        image: !!row.querySelector('.row-thumb'),
        thumbnail: row.querySelector('.row-thumb img')?.getAttribute('src') ?? null,
        hovered: row.classList.contains('is-current'),
      }));`);
}

export function snippetRows(driver) {
  return driver.executeScript(`
    return Array.from(document.querySelectorAll('.panel-content .virtual-row'))
      .sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index))
      .map((slot) => slot.querySelector('.item-row'))
      .filter(Boolean)
      .map((row) => ({
        title: row.querySelector('.snippet-title')?.textContent ?? '',
        content: row.querySelector('.snippet-content')?.textContent ?? '',
        category: row.querySelector('.badge')?.textContent ?? null,
        hovered: row.classList.contains('is-current'),
      }));`);
}

// The row (history or snippet) whose first line reads `label`.
export async function rowWithLabel(driver, label) {
  return waitFor(
    () =>
      driver.executeScript(
        `return Array.from(document.querySelectorAll('.panel-content .item-row')).find((row) =>
           ((row.querySelector('.row-label, .snippet-title')?.textContent) ?? '').trim() === arguments[0]) ?? null;`,
        label,
      ),
    { what: `a row reading "${label}"` },
  );
}

// Moves the real (WebDriver) pointer onto a row, which makes it the current
// row, and waits for that.
export async function hoverRow(driver, label) {
  const row = await rowWithLabel(driver, label);
  // From the search bar first: a pointer already resting where the row now
  // is (the panel hid and showed again meanwhile) would not enter it, and the
  // first report after a show only tells where the pointer rests.
  const bar = await driver.findElement(By.css('.search-bar'));
  await driver.actions().move({ origin: bar }).move({ origin: bar, x: 1, y: 1 }).move({ origin: row }).perform();
  await waitFor(async () => (await row.getAttribute('class')).includes('is-current'), {
    what: `"${label}" to show as current`,
  });
  return row;
}

// A choice that only copies (Shift+click): the "Copied" toast, and no paste.
export async function shiftClick(driver, element) {
  const { Key } = webdriver;
  await driver.actions().keyDown(Key.SHIFT).click(element).keyUp(Key.SHIFT).perform();
}

// A button of a hovered row, by its accessible label.
export async function rowButton(driver, label, buttonLabel) {
  const row = await rowWithLabel(driver, label);
  return waitFor(async () => (await row.findElements(By.css(`button[aria-label="${buttonLabel}"]`)))[0], {
    what: `the "${buttonLabel}" button of "${label}"`,
  });
}

// Presses the keys together (modifiers first) and lets them go, wherever the
// focus is; the page listens on the window.
export async function pressKeys(driver, ...keys) {
  const actions = driver.actions();
  for (const key of keys) actions.keyDown(key);
  for (const key of [...keys].reverse()) actions.keyUp(key);
  await actions.perform();
}

// The toast's text while it shows, else null.
export function toastText(driver) {
  return driver.executeScript(
    'const t = document.querySelector(".toast.show"); return t ? t.textContent.trim() : null;',
  );
}

export function activeTab(driver) {
  return driver.executeScript('return document.querySelector(".tab.is-active")?.textContent ?? null');
}

export function searchField(driver) {
  return driver.findElement(By.css('input[name="search"]'));
}

// The preview card as shown: its place in the window and what it says.
export async function previewCard(driver) {
  const card = await driver.executeScript(`
    const card = document.querySelector('.preview-card');
    if (!card) return null;
    const box = card.getBoundingClientRect();
    // Pairs, not an object: the trip back through WebDriver sorts keys.
    const facts = Array.from(card.querySelectorAll('.meta-row'), (row) => [
      row.querySelector('.meta-label').textContent.replace(/:$/, ''),
      row.querySelector('.meta-value').textContent,
    ]);
    return {
      left: box.left, right: box.right, top: box.top, width: box.width,
      text: card.querySelector('.preview-text')?.textContent ?? null,
      title: card.querySelector('.preview-snippet-title')?.textContent ?? null,
      image: card.querySelector('img')?.getAttribute('alt') ?? null,
      facts,
      hints: Array.from(card.querySelectorAll('.preview-hints p')).map((p) => p.textContent),
    };`);
  if (!card) return null;
  return { ...card, factNames: card.facts.map(([name]) => name), facts: Object.fromEntries(card.facts) };
}
