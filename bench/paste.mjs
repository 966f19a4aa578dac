// The paste after a choice, through the whole application on Xvfb:
//   node bench/paste.mjs [picks]        (default 100)
// - choose -> pasted text in a GTK entry: from just before the page's copy
//   command is sent (the choice) to the entry's own change signal showing the
//   text (stamped by the entry). The page's own steps before the copy command
//   (key handling, rendering) are not in the figure. Goal: median <= 100 ms.
// - N picks in a row -> N pastes, into the GTK entry and into xterm: each
//   pick shows the panel with the shortcut over the target, chooses, and
//   waits for the panel to hide; at the end the target must hold every pick,
//   in order.
// ORVANE_BINARY=<file> measures another build of the application.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDesktop, startSession, invoke, waitFor, panelMapState, repoRoot, startProcess, stopProcess } from '../tests/e2e/harness.mjs';

const picks = Number(process.argv[2] ?? 100);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const fmt = (v) => `median ${median(v).toFixed(1)} ms (min ${Math.min(...v).toFixed(1)}, max ${Math.max(...v).toFixed(1)}, n=${v.length})`;

function run(env, args) {
  return new Promise((resolve, reject) => {
    const child = spawn('xdotool', args, { env, stdio: 'ignore' });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xdotool ${args.join(' ')}: ${code}`))));
  });
}

const desktop = await startDesktop();
const session = await startSession(desktop);
const { driver } = session;
const scratch = mkdtempSync(join(tmpdir(), 'orvane-paste-bench-'));
await waitFor(() => desktop.log().includes('global shortcut: Super+V'), { what: 'the shortcut' });

async function ok(cmd, args = {}) {
  const answer = await invoke(driver, cmd, args);
  if (answer.error !== undefined) throw new Error(`${cmd}: ${answer.error}`);
}
const mapState = () => panelMapState(desktop);

// One pick over `windowId`: shortcut, choice, hidden. Answers the time of
// the choice.
async function pick(windowId, text) {
  if ((await mapState()) === 'IsViewable') await run(desktop.env, ['key', 'super+v']);
  await waitFor(async () => (await mapState()) === 'IsUnMapped', { what: 'the panel to hide' });
  await run(desktop.env, ['windowfocus', '--sync', windowId]);
  await run(desktop.env, ['key', 'super+v']);
  await waitFor(async () => (await mapState()) === 'IsViewable', { what: 'the panel to show' });
  const chosenAt = Date.now();
  await ok('copy_to_clipboard', { content: text, contentType: 'text' });
  await ok('paste_into_previous_window');
  return chosenAt;
}

async function gtkEntry() {
  const entry = startProcess(join(repoRoot, 'build', 'paste-test-entry'), [], { env: desktop.env });
  const id = (await waitFor(() => /ready (0x[0-9a-f]+)/.exec(entry.output), { what: 'the entry' }))[1];
  const latencies = [];
  const expected = [];
  for (let i = 0; i < picks; i++) {
    const text = `p${i};`;
    expected.push(text);
    const whole = expected.join('');
    const chosenAt = await pick(id, text);
    const line = await waitFor(() => entry.output.split('\n').find((l) => l.endsWith(` ${whole}`) && l.startsWith('text ')),
      { timeout: 5000, what: `pick ${i} to arrive` }).catch(() => null);
    if (line) latencies.push(Number(line.split(' ')[1]) - chosenAt);
  }
  const last = entry.output.trim().split('\n').filter((l) => l.startsWith('text ')).at(-1) ?? '';
  const arrived = expected.filter((t) => last.includes(t)).length;
  await stopProcess(entry);
  return { latencies, arrived, inOrder: last.endsWith(expected.join('')) };
}

async function xterm() {
  const out = join(scratch, 'xterm.out');
  const child = startProcess('xterm', ['-e', 'sh', '-c', `stty -icanon -echo min 1 time 0; exec cat > '${out}'`], { env: desktop.env });
  const id = await waitFor(async () => {
    const found = await new Promise((resolve) => {
      const s = spawn('xdotool', ['search', '--onlyvisible', '--pid', String(child.pid)], { env: desktop.env });
      let text = '';
      s.stdout.on('data', (d) => (text += d));
      s.on('exit', () => resolve(text.trim().split(/\s+/).filter(Boolean).at(-1)));
    });
    return found && existsSync(out) ? found : null;
  }, { timeout: 20000, what: "xterm's window" });
  const expected = [];
  const latencies = [];
  for (let i = 0; i < picks; i++) {
    const text = `x${i};`;
    expected.push(text);
    const whole = expected.join('');
    const chosenAt = await pick(id, text);
    const seen = await waitFor(() => readFileSync(out, 'utf8') === whole, { timeout: 5000, interval: 5, what: `pick ${i}` })
      .catch(() => false);
    if (seen) latencies.push(Date.now() - chosenAt);
  }
  const written = readFileSync(out, 'utf8');
  await stopProcess(child);
  return { latencies, arrived: expected.filter((t) => written.includes(t)).length, inOrder: written === expected.join('') };
}

try {
  console.log(`load average before: ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  const gtk = await gtkEntry();
  console.log(`choose -> pasted in a GTK entry: ${fmt(gtk.latencies)}`);
  console.log(`${picks} picks in a row into a GTK entry: ${gtk.arrived} pasted, in order: ${gtk.inOrder}`);
  const term = await xterm();
  console.log(`choose -> pasted in xterm (file polled every 5 ms): ${fmt(term.latencies)}`);
  console.log(`${picks} picks in a row into xterm: ${term.arrived} pasted, in order: ${term.inOrder}`);
  console.log(`load average after: ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
} finally {
  await session.stop();
  await desktop.stop();
}
