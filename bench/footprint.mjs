// Orvane's footprint beside the floor of its design, a bare WebKitGTK page in
// a hidden window (bench/floor/bare_page.cpp), in one run:
//   node bench/footprint.mjs [runs]
// - copy -> stored, as another process reading the database sees it (median of 20);
// - start -> ready (median of `runs`, default 7): Orvane's first database load
//   answered, the floor's page loaded;
// - PSS over the process and its WebKit processes: idle (5 s after ready),
//   with a 3840x2160 screenshot just captured and still on the clipboard, and
//   after 5000 entries are added;
// - CPU time and context switches (every thread) over 60 s idle
//   (IDLE_SECONDS overrides).
// Under the table, where each figure goes: PSS by process (the UI process,
// WebKit's web and network processes) at each reading, and the idle spell's
// context switches by thread. Beside each PSS, the process's RSS: PSS splits
// a library's pages among every process on the machine that maps them, so
// other WebKit programs running meanwhile (a test suite) move it by tens of
// MB; RSS does not move with them, and compares two runs taken under load.
// FOOTPRINT_ONLY=orvane (or floor) measures one side alone, for a quick look
// while working. FOOTPRINT_START_ONLY=1 takes the start figure alone, the
// two sides taking turns run by run, so that a machine whose load changes
// meanwhile weighs on both alike.
// Run it on a quiet machine: figures taken beside a build mislead.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { descendants, processName } from './processes.mjs';
import { captureScreenshot } from './screenshot.mjs';
import { startDesktop, startProcess, stopProcess, binary, sleep, waitFor, repoRoot } from '../tests/e2e/harness.mjs';

const runs = Number(process.argv[2] ?? 7);
const idleSeconds = Number(process.env.IDLE_SECONDS ?? 60);
const floorBinary = join(repoRoot, 'build', 'bench_bare_page');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

execFileSync('ninja', ['-C', join(repoRoot, 'build'), 'bench_bare_page'], { stdio: 'ignore' });

const details = [];

// PSS over the process tree; each process's share goes to the details,
// under `reading`.
function pssMiB(pid, reading) {
  let kib = 0;
  const parts = [];
  for (const p of descendants(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      const own = Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      const resident = Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
      kib += own;
      parts.push(`${processName(p)} ${Math.round(own / 102.4) / 10} (RSS ${Math.round(resident / 102.4) / 10})`);
    } catch {
      // ended meanwhile
    }
  }
  if (reading) details.push(`${reading}, PSS MiB: ${parts.join(', ')}`);
  return kib / 1024;
}

// CPU ticks of each process and context switches of each thread in the tree,
// keyed by id, so that a thread that ends between two readings counts nothing.
function activity(pid) {
  const ticks = new Map();
  const switches = new Map();
  const names = new Map();
  for (const p of descendants(pid)) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks.set(p, Number(fields[11]) + Number(fields[12]));
      for (const task of readdirSync(`/proc/${p}/task`)) {
        const status = readFileSync(`/proc/${p}/task/${task}/status`, 'utf8');
        const count = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status)[1]);
        switches.set(task, count('voluntary_ctxt_switches') + count('nonvoluntary_ctxt_switches'));
        names.set(task, `${processName(p)}/${/^Name:\s+(.*)$/m.exec(status)[1]}`);
      }
    } catch {
      // ended meanwhile
    }
  }
  return { ticks, switches, names };
}

// What grew between two readings, over the ids present in both.
function grown(before, after) {
  let total = 0;
  for (const [id, value] of after) if (before.has(id)) total += value - before.get(id);
  return total;
}

// Context switches by thread name (process/thread), busiest first.
function switchesByThread(before, after) {
  const by = new Map();
  for (const [id, value] of after.switches) {
    if (!before.switches.has(id)) continue;
    const name = after.names.get(id);
    by.set(name, (by.get(name) ?? 0) + value - before.switches.get(id));
  }
  return [...by].filter(([, n]) => n > 0).sort((a, b) => b[1] - a[1]).map(([name, n]) => `${name} ${n}`).join(', ');
}

// Starts one program on a desktop of its own and waits for its ready file.
async function started(desktop, which) {
  const ready = join(desktop.dir, 'ready');
  const began = process.hrtime.bigint();
  const child =
    which === 'orvane'
      ? startProcess(binary, [], { env: { ...desktop.env, ORVANE_READY_FILE: ready } })
      : startProcess(floorBinary, [ready], { env: desktop.env });
  await waitFor(() => existsSync(ready), { timeout: 30000, interval: 2, what: `${which} ready` });
  return { child, ms: Number(process.hrtime.bigint() - began) / 1e6, cpuMs: cpuMsSoFar(child.pid) };
}

// CPU time (user and system, in ms) the process and its WebKit processes
// have used so far. On a loaded machine the time to ready mostly says how
// long each process waited for a core; the CPU it took is the work itself.
function cpuMsSoFar(pid) {
  let ticks = 0;
  for (const p of descendants(pid)) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // ended meanwhile
    }
  }
  return ticks * 10;
}

const rows = {};
const row = (name) => (rows[name] ??= { floor: [], orvane: [] });

// Starts one side, records its start figures, returns its process.
async function startedAndRecorded(desktop, which) {
  const start = await started(desktop, which);
  row('start -> ready (ms)')[which].push(start.ms);
  row('CPU to ready, all processes (ms)')[which].push(start.cpuMs);
  return start.child;
}

const sides = process.env.FOOTPRINT_ONLY ? [process.env.FOOTPRINT_ONLY] : ['floor', 'orvane'];
if (process.env.FOOTPRINT_START_ONLY) {
  for (let i = 0; i < runs; i++) {
    for (const which of sides) {
      const desktop = await startDesktop();
      let child;
      try {
        child = await startedAndRecorded(desktop, which);
      } finally {
        if (child) await stopProcess(child);
        await desktop.stop();
      }
    }
  }
}
for (const which of process.env.FOOTPRINT_START_ONLY ? [] : sides) {
  for (let i = 0; i < runs; i++) {
    const desktop = await startDesktop();
    let child;
    try {
      child = await startedAndRecorded(desktop, which);
      await sleep(5000);
      row('PSS idle (MiB)')[which].push(pssMiB(child.pid, i === 0 ? `${which} idle` : null));
      if (i > 0) continue;
      const before = activity(child.pid);
      await sleep(idleSeconds * 1000);
      const after = activity(child.pid);
      row(`CPU s in ${idleSeconds} s idle`)[which].push(grown(before.ticks, after.ticks) / 100);
      row(`context switches in ${idleSeconds} s idle`)[which].push(grown(before.switches, after.switches));
      details.push(`${which} idle, context switches by thread: ${switchesByThread(before, after) || 'none'}`);
      if (which !== 'orvane') continue;

      const database = join(desktop.env.ORVANE_CONFIG_DIR, 'orvane.db');
      const probe = execFileSync('python3', [join(repoRoot, 'bench', 'copy_stored_probe.py'), database, '20'], { env: desktop.env, encoding: 'utf8' });
      row('copy -> stored, read by another process (ms)').orvane.push(...JSON.parse(probe));

      const owner = await captureScreenshot(desktop, database);
      await sleep(5000);
      row('PSS, 3840x2160 screenshot just captured (MiB)').orvane.push(pssMiB(child.pid, 'orvane, screenshot captured'));
      await stopProcess(owner);

      const lines = Array.from({ length: 5000 }, (_, n) => `footprint entry ${n} ${Date.now()}`).join('\n');
      const input = join(desktop.dir, 'entries.txt');
      writeFileSync(input, lines);
      execFileSync(binary, ['add', '--lines'], { env: desktop.env, input: readFileSync(input) });
      await sleep(5000);
      row('PSS after 5000 entries added (MiB)').orvane.push(pssMiB(child.pid, 'orvane, 5000 entries added'));
    } finally {
      if (child) await stopProcess(child);
      await desktop.stop();
    }
  }
}

const show = (values) => (values.length ? String(Math.round(median(values) * 100) / 100) : '—');
console.log(['Figure', 'floor (bare page)', 'Orvane'].join(' | '));
for (const [name, values] of Object.entries(rows)) console.log([name, show(values.floor), show(values.orvane)].join(' | '));
console.log('');
for (const line of details) console.log(line);
