// Sync latency between two machines on loopback: a copy on A until the entry
// is in B's database, through two real Syncthings (watcher delay 1 s) and
// two running Orvanes. Goal: median <= 3 s.
//   node bench/sync/copy_to_peer.mjs            (COPIES=7 by default)
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { clipboardOf, sleep, startDesktop, stopProcess, uniqueText, waitFor } from '../../tests/e2e/harness.mjs';
import { listed, runCli, startInstance } from '../../tests/e2e/cli.mjs';
import { startSyncthingPair } from '../../tests/e2e/sync/syncthing.mjs';

const copies = Number(process.env.COPIES ?? 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const side = { A: {}, B: {} };
let pair;
try {
  for (const name of ['A', 'B']) {
    const desktop = await startDesktop({ env: { ORVANE_SYNC_KEY_STORE: 'file' } });
    side[name].desktop = desktop;
    side[name].folder = join(desktop.dir, 'Sync');
    mkdirSync(side[name].folder, { recursive: true });
  }
  pair = await startSyncthingPair({
    homeA: join(side.A.desktop.env.XDG_CONFIG_HOME, 'syncthing'),
    homeB: join(side.B.desktop.env.XDG_CONFIG_HOME, 'syncthing'),
    folderA: side.A.folder,
    folderB: side.B.folder,
    watchDelayS: 1,
  });
  await pair.waitConnected();
  // One after the other, as a user sets up a second machine: B joins the
  // folder A made, once Syncthing has brought it over (two first setups at
  // once would each write the folder's description).
  for (const name of ['A', 'B']) {
    if (name === 'B') {
      await waitFor(() => existsSync(join(side.B.folder, 'orvane-sync.json')), {
        timeout: 60000,
        what: "A's folder description on B",
      });
    }
    const run = await runCli(side[name].desktop.env, ['sync', 'setup', '--folder', side[name].folder, '--name', `bench-${name}`], {
      input: 'bench passphrase\n',
      ms: 60000,
    });
    if (run.code !== 0) throw new Error(`sync setup on ${name}: ${run.stderr}`);
    side[name].app = await startInstance(side[name].desktop);
    side[name].clipboard = clipboardOf(side[name].desktop);
  }
  const onB = async (text) => (await listed(side.B.desktop.env)).some(([, t]) => t === text);
  const times = [];
  for (let i = 0; i < copies; i++) {
    const text = uniqueText('bench sync');
    const started = performance.now();
    await side.A.clipboard.copy(text);
    try {
      await waitFor(() => onB(text), { timeout: 60000, interval: 20, what: `"${text}" in B's database` });
    } catch (e) {
      for (const name of ['A', 'B']) {
        console.error(`--- ${name}: list`, JSON.stringify(await listed(side[name].desktop.env)));
        console.error(`--- ${name}: debug log\n${side[name].desktop.log()}`);
      }
      throw e;
    }
    times.push(performance.now() - started);
    // Let both sides settle so one copy's scan does not carry the next.
    await sleep(1500);
  }
  console.log(`copy on A -> entry in B's database: median ${Math.round(median(times))} ms over ${copies} ` +
    `(min ${Math.round(Math.min(...times))}, max ${Math.round(Math.max(...times))}); goal <= 3000 ms`);
} finally {
  for (const name of ['A', 'B']) {
    await side[name].clipboard?.stop();
    await stopProcess(side[name].app);
  }
  await pair?.stop();
  for (const name of ['A', 'B']) await side[name].desktop?.stop();
}
