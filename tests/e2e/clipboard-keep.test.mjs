// The clipboard outlives the application that copied: once Orvane has
// captured a copy, the owner quitting leaves the same bytes readable for
// anyone else, until the next copy; what Orvane skipped is not kept.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, startSession, testWithin, clipboardOf, sqlSelect, solidPng, waitFor } from './harness.mjs';

let desktop;
let session;
let clipboard;
let driver;

before(async () => {
  desktop = await startDesktop();
  session = await startSession(desktop);
  driver = session.driver;
  clipboard = clipboardOf(desktop);
});

after(async () => {
  await clipboard?.stop();
  await session?.stop();
  await desktop?.stop();
});

async function storedCount(query, values) {
  return (await sqlSelect(driver, query, values)).length;
}

// Copies `data` as `type`, waits until the history holds it, then ends the
// copying application.
async function copyCaptureAndQuit(data, type, stored) {
  const owner = await clipboard.copy(data, type);
  await waitFor(stored, { timeout: 15000, what: 'the copy to be stored' });
  owner.kill('SIGKILL');
  await owner.exited;
}

testWithin('text stays on the clipboard after its owner quits, until the next copy', async () => {
  const text = 'kept after quitting \u00e9\u20ac';
  await copyCaptureAndQuit(text, 'UTF8_STRING', async () =>
    (await storedCount('SELECT id FROM clipboard_history WHERE content = $1', [text])) === 1);
  await waitFor(async () => (await clipboard.read().catch(() => '')) === text, {
    what: 'the text readable again after its owner quit',
  });
  // Serving it again is not a new capture.
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await storedCount('SELECT id FROM clipboard_history WHERE content = $1', [text]), 1);

  await clipboard.copy('the next copy');
  assert.equal(await clipboard.read(), 'the next copy');
});

testWithin('an image stays on the clipboard as the same PNG pixels', async () => {
  const png = solidPng(7, 5, [10, 200, 30]);
  const before = await storedCount("SELECT id FROM clipboard_history WHERE content_type = 'image'");
  await copyCaptureAndQuit(png, 'image/png', async () =>
    (await storedCount("SELECT id FROM clipboard_history WHERE content_type = 'image'")) === before + 1);
  await waitFor(async () => (await clipboard.readBytes('image/png').catch(() => Buffer.alloc(0))).length > 0, {
    what: 'the image readable again after its owner quit',
  });
  const stored = (await sqlSelect(driver, "SELECT content FROM clipboard_history WHERE content_type = 'image' ORDER BY id DESC LIMIT 1"))[0].content;
  assert.deepEqual(await clipboard.readBytes('image/png'), Buffer.from(stored, 'base64'));
});
