// What is on the clipboard when Orvane starts is stored, even though the
// monitor announces it before the page has subscribed to announcements.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, startSession, clipboardOf, sqlSelect, waitFor } from './harness.mjs';

let desktop;
let session;
let clipboard;

before(async () => {
  desktop = await startDesktop();
  clipboard = clipboardOf(desktop);
  await clipboard.copy('copied before Orvane started');
  session = await startSession(desktop);
});

after(async () => {
  await session?.stop();
  await clipboard?.stop();
  await desktop?.stop();
});

test('the clipboard at start-up is stored in the history', async () => {
  const rows = await waitFor(
    async () => {
      const found = await sqlSelect(session.driver, 'SELECT content FROM clipboard_history');
      return found.length > 0 ? found : null;
    },
    { timeout: 15000, what: 'the start-up clipboard to be stored' },
  );
  assert.deepEqual(rows, [{ content: 'copied before Orvane started' }]);
});
