// Peak memory of a large text capture through the whole application.
//   node bench/text_capture_memory.mjs [megabytes] [--wayland]
// Starts Orvane on a private desktop, copies a text of the given size
// (default 100 MB) with xclip (with wl-copy on a private headless sway
// given --wayland), waits until it is stored, and prints each
// process's peak resident memory (VmHWM) beside the text's size, and its
// growth over what the process held before the copy.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { startDesktop, startSession, sqlSelect, waitFor, sleep, binary, stopProcess } from '../tests/e2e/harness.mjs';
import { descendants, processName } from './processes.mjs';
import { startSway } from '../tests/e2e/sway.mjs';

const wayland = process.argv.includes('--wayland');
const megabytes = Number(process.argv.slice(2).find((arg) => !arg.startsWith('--')) ?? 100);
const kib = (pid, field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);

const desktop = await startDesktop();
const sway = wayland ? await startSway(desktop.dir) : undefined;
if (sway) desktop.env.WAYLAND_DISPLAY = sway.socket;
const session = await startSession(desktop);
let owner;
try {
  await waitFor(async () => (await session.driver.executeScript('return document.readyState')) === 'complete');
  await sleep(2000);
  const app = Number(execFileSync('pgrep', ['-o', '-f', `${binary} --automation`], { encoding: 'utf8' }).trim());
  const tree = descendants(app);
  const before = new Map(tree.map((pid) => [pid, kib(pid, 'VmRSS')]));
  const text = 'x'.repeat(megabytes * 1024 * 1024 - 8) + Math.random().toString(36).slice(2, 10);
  owner = wayland
    ? spawn('wl-copy', ['--foreground'], { env: desktop.env, stdio: ['pipe', 'ignore', 'ignore'] })
    : spawn('xclip', ['-quiet', '-selection', 'clipboard'], { env: desktop.env, stdio: ['pipe', 'ignore', 'ignore'] });
  owner.stdin.end(text);
  await waitFor(async () => (await sqlSelect(session.driver, "SELECT COUNT(*) AS n FROM clipboard_history WHERE length(content) > 1000000"))[0].n > 0,
    { timeout: 120000, interval: 200, what: 'the large text to be stored' });
  console.log(`${megabytes} MB text copied -> stored; peak resident memory per process:`);
  for (const pid of tree) {
    const peak = kib(pid, 'VmHWM') / 1024;
    const growth = peak - (before.get(pid) ?? 0) / 1024;
    console.log(`  ${processName(pid).padEnd(18)} peak ${peak.toFixed(0).padStart(6)} MiB  (+${growth.toFixed(0)} MiB over its start, ${(growth / megabytes).toFixed(2)}x the text)`);
  }
} finally {
  owner?.kill('SIGKILL');
  await session.stop();
  if (sway) await stopProcess(sway.process);
  await desktop.stop();
}
