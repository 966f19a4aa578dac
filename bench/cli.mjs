// The command line as scripts and launchers use it, each figure a whole
// process from start to exit, with 5000 entries in the history.
//   node bench/cli.mjs [runs]      (runs per timing, default 30)
// Side by side in the same run:
// - a floor: /bin/true started the same way (what any process costs here);
// - `orvane list --limit 200`, `orvane list --query Q`, `orvane list` (all);
// - filling the history: `orvane add --lines` with 5000 lines in one call,
//   and one `orvane add` process per entry (200 of them, per entry);
// - CopyQ, a different clipboard manager, doing the same through its own
//   command line, when `copyq` is installed (skipped otherwise).
// The history: 5000 texts, one in ten multi-line and 1-4 KB long, the rest
// one line of 20-120 characters; every 50th mentions "invoice".
import { spawnSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { writeFileSync } from 'node:fs';
import { binary, sleep, startDesktop, stopProcess, startProcess, waitFor } from '../tests/e2e/harness.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const runs = Number(process.argv[2] ?? 30);
const kEntries = 5000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const show = (label, values, unit = 'ms') =>
  console.log(`${label.padEnd(44)} median ${median(values).toFixed(1)} ${unit} (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}, n=${values.length})`);

function entries() {
  const words = 'alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike'.split(' ');
  let seed = 7;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const phrase = (n) => Array.from({ length: n }, () => words[Math.floor(random() * words.length)]).join(' ');
  return Array.from({ length: kEntries }, (_, i) => {
    const tag = i % 50 === 0 ? ' invoice' : '';
    if (i % 10 === 0) return `${i}${tag} ${phrase(150 + Math.floor(random() * 450))}`;
    return `${i}${tag} ${phrase(3 + Math.floor(random() * 15))}`;
  });
}

function timed(command, args, env, input) {
  const started = process.hrtime.bigint();
  const run = spawnSync(command, args, { env, input, stdio: ['pipe', 'pipe', 'pipe'], maxBuffer: 1 << 28 });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} exited with ${run.status}: ${run.stderr}`);
  return { ms, stdout: run.stdout };
}

// Wall and CPU time of n whole runs, measured by bench/process_time.py.
function repeat(n, command, args, env, inputFile) {
  const input = inputFile ? ['--input', inputFile] : [];
  const run = spawnSync('python3', [join(here, 'process_time.py'), String(n), ...input, command, ...args], { env });
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

function showRuns(label, { wall, cpu }) {
  show(label, wall);
  show('  cpu (user + system)', cpu);
}

function freshHistory(env) {
  const dir = mkdtempSync(join(tmpdir(), 'orvane-bench-cli-'));
  const ownEnv = { ...env, ORVANE_CONFIG_DIR: dir };
  timed(binary, ['add'], ownEnv, 'seed');
  spawnSync('sqlite3', [join(dir, 'orvane.db'),
    "UPDATE settings SET value = '100000' WHERE key = 'history_limit'; DELETE FROM clipboard_history;"]);
  return { env: ownEnv, dir };
}

const texts = entries();
// No running instance: the private bus has nobody on Orvane's name, so
// writes only tell nobody.
const desktop = await startDesktop();
try {
  console.log(`orvane command line, ${kEntries} entries; machine load ${(await import('node:os')).loadavg()[0].toFixed(1)}`);
  showRuns('floor: /bin/true', repeat(runs, '/bin/true', [], desktop.env));
  showRuns('floor: orvane --version (no database)', repeat(runs, binary, ['--version'], desktop.env));

  const fills = [];
  let history;
  for (let i = 0; i < 3; i++) {
    if (history) rmSync(history.dir, { recursive: true, force: true });
    history = freshHistory(desktop.env);
    fills.push(timed(binary, ['add', '--lines'], history.env, texts.join('\n')).ms);
  }
  show(`orvane add --lines (${kEntries} lines, one call)`, fills);
  const count = timed(binary, ['list'], history.env).stdout.toString().split('\n').filter(Boolean).length;
  if (count !== kEntries) throw new Error(`expected ${kEntries} entries, found ${count}`);

  showRuns('orvane list --limit 200', repeat(runs, binary, ['list', '--limit', '200'], history.env));
  showRuns('orvane list --query invoice', repeat(runs, binary, ['list', '--query', 'invoice'], history.env));
  showRuns('orvane list --query "no such words"', repeat(runs, binary, ['list', '--query', 'no such words'], history.env));
  showRuns(`orvane list (all ${kEntries})`, repeat(Math.min(runs, 10), binary, ['list'], history.env));
  showRuns('orvane list --json --limit 200', repeat(runs, binary, ['list', '--json', '--limit', '200'], history.env));

  const single = texts.slice(0, 200).map((text) => timed(binary, ['add'], history.env, `single ${text}`).ms);
  show('orvane add (one process per entry), per entry', single);
  console.log(`  -> ${kEntries} entries one process each: about ${(median(single) * kEntries / 1000).toFixed(1)} s`);
  rmSync(history.dir, { recursive: true, force: true });

  if (spawnSync('which', ['copyq']).status === 0) await copyq(desktop);
  else console.log('copyq: not installed, no comparison');
} finally {
  await desktop.stop();
}

async function copyq(desktop) {
  const env = { ...desktop.env, XDG_CONFIG_HOME: join(desktop.dir, 'copyq-config'), QT_LOGGING_RULES: '*=false' };
  const server = startProcess('copyq', [], { env });
  try {
    await waitFor(() => spawnSync('copyq', ['size'], { env, timeout: 5000 }).status === 0, {
      timeout: 30000, interval: 300, what: 'CopyQ to answer',
    });
    timed('copyq', ['config', 'maxitems', '10000'], env);
    timed('copyq', ['config', 'check_clipboard', 'false'], env);
    // One call with every entry: the closest to `orvane add --lines`.
    // `copyq add` takes many texts per call; chunks keep under ARG_MAX.
    let fill = 0;
    for (let i = 0; i < texts.length; i += 250) fill += timed('copyq', ['add', ...texts.slice(i, i + 250).reverse()], env).ms;
    console.log(`copyq add (${kEntries} texts, 250 per call)`.padEnd(44) + ` ${fill.toFixed(1)} ms in all (n=1)`);
    const size = Number(timed('copyq', ['size'], env).stdout.toString().trim());
    console.log(`  copyq holds ${size} items`);
    showRuns('copyq read of the newest 200 (one call)', repeat(runs, 'copyq', ['eval', '--',
      "for (var i = 0; i < 200 && i < size(); ++i) print(str(read(i)).substring(0, 200).replace(/\\n/g, '\\\\n') + '\\n')"], env));
    showRuns('copyq search "invoice" (one call)', repeat(runs, 'copyq', ['eval', '--',
      "for (var i = 0; i < size(); ++i) { var t = str(read(i)); if (t.toLowerCase().indexOf('invoice') >= 0) print(i + '\\t' + t.substring(0, 200).replace(/\\n/g, '\\\\n') + '\\n') }"], env));
    show('copyq add (one process per entry), per entry', texts.slice(0, 200).map((t) => timed('copyq', ['add', `single ${t}`], env).ms));
  } finally {
    spawnSync('copyq', ['exit'], { env, timeout: 5000 });
    await Promise.race([server.exited, sleep(3000)]);
    await stopProcess(server);
  }
}
