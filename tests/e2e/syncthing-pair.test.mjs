// The Syncthing pair the sync suites stand on, proved with plain files: a
// file written on one side appears on the other, a paused peer gets
// nothing until it is resumed, and both copies end equal.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync, readdirSync, renameSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { before, after } from 'node:test';
import { testWithin, waitFor } from './harness.mjs';
import { startSyncthingPair, readShared } from './sync/syncthing.mjs';

let dir;
let pair;
before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'orvane-syncthing-'));
  pair = await startSyncthingPair({
    homeA: join(dir, 'home-a'),
    homeB: join(dir, 'home-b'),
    folderA: join(dir, 'folder-a'),
    folderB: join(dir, 'folder-b'),
  });
  await pair.waitConnected();
});
after(async () => {
  await pair?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

testWithin('a file written on A appears on B through the watcher, and one written on B on A', async () => {
  const { a, b } = pair;
  // Written the way sync writers do: a temporary name, then a rename.
  writeFileSync(join(a.folderPath, 'from-a.tmp'), 'hello from A');
  renameSync(join(a.folderPath, 'from-a.tmp'), join(a.folderPath, 'from-a'));
  writeFileSync(join(b.folderPath, 'from-b'), 'hello from B');
  await waitFor(() => readShared(b.folderPath, 'from-a') === 'hello from A', { timeout: 60000, what: 'from-a on B' });
  await waitFor(() => readShared(a.folderPath, 'from-b') === 'hello from B', { timeout: 60000, what: 'from-b on A' });
  await pair.waitInSync();
}, 120000);

testWithin('while A has paused B nothing crosses; after resume both copies are equal', async () => {
  const { a, b } = pair;
  await a.pause(b.id);
  await waitFor(async () => !(await a.connected(b.id)) && !(await b.connected(a.id)), {
    timeout: 30000,
    what: 'the pair to disconnect',
  });
  writeFileSync(join(a.folderPath, 'offline-a'), 'written while apart on A');
  writeFileSync(join(b.folderPath, 'offline-b'), 'written while apart on B');
  // Each side has taken in its own file (a fact, not a wait): a scan
  // answers once it is done.
  await Promise.all([a.scan(), b.scan()]);
  assert.equal(readShared(b.folderPath, 'offline-a'), null);
  assert.equal(readShared(a.folderPath, 'offline-b'), null);
  assert.equal((await a.completion(b.id)).completion < 100, true, 'A knows B lacks its file');

  await a.resume(b.id);
  await pair.waitConnected('the pair to reconnect after resume');
  await pair.waitInSync('the folder to be in sync after resume');
  const names = (p) => readdirSync(p).filter((n) => !n.startsWith('.st')).sort();
  assert.deepEqual(names(a.folderPath), names(b.folderPath));
  assert.equal(readShared(b.folderPath, 'offline-a'), 'written while apart on A');
  assert.equal(readShared(a.folderPath, 'offline-b'), 'written while apart on B');
}, 150000);
