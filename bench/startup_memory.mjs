// Start-up time and idle memory of the whole application.
//   node bench/startup_memory.mjs [runs]
// Start-up: from exec to the page's first database load answered (the page
// opens the database only once its script runs), on a fresh configuration.
// Memory: PSS summed over the UI process and its WebKit processes, window
// hidden, 5 s after start-up.
import { descendants, processName } from './processes.mjs';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, startProcess, stopProcess, binary, sleep, waitFor } from '../tests/e2e/harness.mjs';

const runs = Number(process.argv[2] ?? 5);

function pssKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
  } catch {
    return 0;
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const startups = [];
const memories = [];
for (let i = 0; i < runs; i++) {
  const desktop = await startDesktop();
  const ready = join(desktop.dir, 'ready');
  const began = process.hrtime.bigint();
  const app = startProcess(binary, [], { env: { ...desktop.env, ORVANE_READY_FILE: ready } });
  try {
    await waitFor(() => existsSync(ready), { timeout: 30000, interval: 2, what: 'the first database load' });
    startups.push(Number(process.hrtime.bigint() - began) / 1e6);
    await sleep(5000);
    const pids = descendants(app.pid);
    const parts = pids.map((pid) => [processName(pid), pssKiB(pid)]);
    const total = parts.reduce((sum, [, kib]) => sum + kib, 0);
    memories.push(total / 1024);
    if (i === 0) console.log('PSS by process (MiB):', parts.map(([n, k]) => `${n}=${(k / 1024).toFixed(1)}`).join(' '));
  } finally {
    await stopProcess(app);
    await desktop.stop();
  }
}
console.log(`start-up to page ready and database open: median ${median(startups).toFixed(0)} ms of ${runs} (${startups.map((v) => v.toFixed(0)).join(', ')})`);
console.log(`idle PSS, window hidden: median ${median(memories).toFixed(1)} MiB (${memories.map((v) => v.toFixed(1)).join(', ')})`);
