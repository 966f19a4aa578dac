// Where the memory of Orvane (or of the floor, the bare page) lies: for each
// process of the tree, its totals and its largest mappings (libraries, the
// heap, anonymous memory), at idle and, for Orvane, after the footprint
// bench's steps: 20 copies, a 3840x2160 screenshot, 5000 adds.
//   node bench/memory_map.mjs [orvane|floor]
// FIELD: the smaps field summed per mapping (Pss by default; Rss compares two
// runs taken under load, see footprint.mjs); TOP: mappings shown per process
// (12); STEPS=0 stops at idle; HOLD=ms keeps the program running afterwards
// for a look (strace, /proc).
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { descendants, processName } from './processes.mjs';
import { captureScreenshot } from './screenshot.mjs';
import { startDesktop, startProcess, stopProcess, binary, sleep, waitFor, repoRoot } from '../tests/e2e/harness.mjs';

const which = process.argv[2] ?? 'orvane';
const field = process.env.FIELD ?? 'Pss';
const top = Number(process.env.TOP ?? 12);
const steps = which === 'orvane' && process.env.STEPS !== '0';

const mib = (kib) => (kib / 1024).toFixed(1);

function totals(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const kib = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)[1]);
  return `RSS ${mib(kib('Rss'))}, PSS ${mib(kib('Pss'))}, anonymous ${mib(kib('Anonymous'))}, private ${mib(kib('Private_Clean') + kib('Private_Dirty'))} MiB`;
}

// `field` summed by what each mapping maps (a file, [heap], [anon], ...).
function byMapping(pid) {
  const by = new Map();
  const wanted = new RegExp(`^${field}:\\s+(\\d+)`);
  let name = '';
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (mapping) {
      name = mapping[1] || '[anon]';
      continue;
    }
    const value = wanted.exec(line);
    if (value) by.set(name, (by.get(name) ?? 0) + Number(value[1]));
  }
  return [...by].sort((a, b) => b[1] - a[1]);
}

function show(reading, pid) {
  console.log(`# ${reading}`);
  for (const p of descendants(pid)) {
    try {
      console.log(`${processName(p)}: ${totals(p)}; largest by ${field}:`);
      for (const [name, kib] of byMapping(p).slice(0, top)) console.log(`  ${mib(kib).padStart(6)} ${name}`);
    } catch {
      // ended meanwhile
    }
  }
}

if (which === 'floor') execFileSync('ninja', ['-C', join(repoRoot, 'build'), 'bench_bare_page'], { stdio: 'ignore' });

const desktop = await startDesktop();
const ready = join(desktop.dir, 'ready');
const child =
  which === 'orvane'
    ? startProcess(binary, [], { env: { ...desktop.env, ORVANE_READY_FILE: ready } })
    : startProcess(join(repoRoot, 'build', 'bench_bare_page'), [ready], { env: desktop.env });
try {
  await waitFor(() => existsSync(ready), { timeout: 30000, interval: 5, what: `${which} ready` });
  await sleep(5000);
  show(`${which} idle`, child.pid);
  if (steps) {
    const database = join(desktop.env.ORVANE_CONFIG_DIR, 'orvane.db');
    execFileSync('python3', [join(repoRoot, 'bench', 'copy_stored_probe.py'), database, '20'], { env: desktop.env });
    await sleep(5000);
    show('after 20 copies', child.pid);
    const owner = await captureScreenshot(desktop, database);
    await sleep(5000);
    show('3840x2160 screenshot just captured', child.pid);
    await stopProcess(owner);
    const lines = Array.from({ length: 5000 }, (_, n) => `memory map entry ${n} ${Date.now()}`).join('\n');
    execFileSync(binary, ['add', '--lines'], { env: desktop.env, input: lines });
    await sleep(5000);
    show('5000 entries added', child.pid);
  }
  if (process.env.HOLD) {
    console.log(`holding ${which} (pid ${child.pid}) for ${process.env.HOLD} ms`);
    await sleep(Number(process.env.HOLD));
  }
} finally {
  await stopProcess(child);
  await desktop.stop();
}
