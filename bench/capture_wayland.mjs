// Capture latency on a Wayland desktop beside the X11 one, in one run.
//   node bench/capture_wayland.mjs [copies]
// For each: the application is started on its own desktop, then a copy in
// another application (xclip on X11, wl-copy on a headless sway with data
// control) is timed until `clipboard-changed` reaches the page and until the
// row is in the database. Medians over `copies` (default 20).
import { spawn } from 'node:child_process';
import { startDesktop, startSession, sqlSelect, waitFor, sleep, stopProcess } from '../tests/e2e/harness.mjs';
import { startSway } from '../tests/e2e/sway.mjs';

const runs = Number(process.argv[2] ?? 20);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(name, { wayland }) {
  const desktop = await startDesktop();
  const sway = wayland ? await startSway(desktop.dir) : null;
  if (sway) desktop.env.WAYLAND_DISPLAY = sway.socket;
  const session = await startSession(desktop);
  const { driver } = session;
  const owners = [];
  const copy = (text) => {
    const [command, args] = wayland ? ['wl-copy', ['--foreground']] : ['xclip', ['-quiet', '-selection', 'clipboard']];
    const child = spawn(command, args, { env: desktop.env, stdio: ['pipe', 'ignore', 'ignore'] });
    owners.push(child);
    child.stdin.end(text);
  };
  try {
    await waitFor(async () => (await driver.executeScript('return document.readyState')) === 'complete');
    await driver.executeScript(`
      window.__arrivals = [];
      const original = window.__orvaneEmit;
      window.__orvaneEmit = (event, payload) => {
        if (event === 'clipboard-changed') window.__arrivals.push(Date.now());
        return original(event, payload);
      };`);
    const announced = [];
    const stored = [];
    for (let i = 0; i < runs; i++) {
      const text = `latency probe ${name} ${i} ${Math.random()}`;
      const before = await driver.executeScript('return window.__arrivals.length');
      const began = Date.now();
      copy(text);
      await waitFor(async () => (await driver.executeScript('return window.__arrivals.length')) > before, {
        interval: 2, what: 'clipboard-changed',
      });
      announced.push((await driver.executeScript('return window.__arrivals[arguments[0]]', before)) - began);
      await waitFor(async () => (await sqlSelect(driver, 'SELECT id FROM clipboard_history WHERE content = $1', [text])).length > 0, {
        interval: 2, what: 'the stored row',
      });
      stored.push(Date.now() - began);
      await sleep(100);
    }
    return { name, announced: median(announced), stored: median(stored) };
  } finally {
    for (const child of owners) child.kill('SIGKILL');
    await session.stop();
    if (sway) await stopProcess(sway.process);
    await desktop.stop();
  }
}

const results = [await measure('X11 (xclip)', { wayland: false }), await measure('Wayland (wl-copy)', { wayland: true })];
console.log(`capture latency, medians of ${runs}:`);
for (const r of results) console.log(`  ${r.name.padEnd(18)} copy -> page event ${String(r.announced).padStart(4)} ms   copy -> stored ${String(r.stored).padStart(4)} ms`);
