// The keyboard path with a long history:
//   node bench/keys.mjs [runs]        (default 15 per figure)
// - Down -> selection painted: the history holds 5000 entries (the view
//   lists the newest 200); from the keydown event's time stamp to the end of
//   the first frame after the selected row changed class (a MutationObserver
//   notes the change, the next requestAnimationFrame starts the frame, a task
//   posted from it runs once the frame is rendered). Baseline in the same
//   run: the frame floor, the same frame wait with nothing changed.
// - shortcut press -> panel painted: from just before `xdotool key super+v`
//   is started to the end of the first frame after the page became visible
//   (clocks compared through performance.timeOrigin). Baseline in the same
//   run: starting an `xdotool key shift` and seeing it exit, the part of the
//   figure that is the tool's and not Orvane's.
// ORVANE_BINARY=<file> measures another build of the application.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { loadavg } from 'node:os';
import { startDesktop, startSession, invoke, waitFor, sleep, panelMapState } from '../tests/e2e/harness.mjs';

const { Key } = createRequire(new URL('../tests/e2e/package.json', import.meta.url))('selenium-webdriver');
const runs = Number(process.argv[2] ?? 15);
const ENTRIES = 5000;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const fmt = (v) => `median ${median(v).toFixed(1)} ms (min ${Math.min(...v).toFixed(1)}, max ${Math.max(...v).toFixed(1)}, n=${v.length})`;

const probe = `
  window.__keys = {
    frame: () => new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0))),
    nextSelectionPaint() {
      const root = document.getElementById('root');
      return new Promise((resolve) => {
        let pressedAt = null;
        window.addEventListener('keydown', (e) => (pressedAt = e.timeStamp), { capture: true, once: true });
        const observer = new MutationObserver(() => {
          if (pressedAt === null) return;
          observer.disconnect();
          window.__keys.frame().then((painted) => resolve(painted - pressedAt));
        });
        observer.observe(root, { subtree: true, attributes: true, attributeFilter: ['class'] });
      });
    },
    nextShowPaint() {
      return new Promise((resolve) => {
        document.addEventListener('visibilitychange', () => {
          window.__keys.frame().then((painted) => resolve(performance.timeOrigin + painted));
        }, { once: true });
      });
    },
  };`;

function run(env, args) {
  return new Promise((resolve, reject) => {
    const child = spawn('xdotool', args, { env, stdio: 'ignore' });
    child.on('error', reject);
    child.on('exit', () => resolve());
  });
}

const desktop = await startDesktop();
const session = await startSession(desktop);
const { driver } = session;
try {
  const db = 'sqlite:orvane.db';
  // The page opens the database once its script runs.
  await waitFor(async () => !(await invoke(driver, 'plugin:sql|select', { db, query: 'SELECT 1', values: [] })).error, {
    timeout: 30000,
    what: 'the page to open the database',
  });
  const fill = await invoke(driver, 'plugin:sql|execute', {
    db,
    query: `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ENTRIES})
            INSERT INTO clipboard_history (content, content_type, preview, content_hash, created_at)
            SELECT 'bench entry ' || i, 'text', 'bench entry ' || i, printf('%064x', i), datetime('now', 'localtime') FROM n`,
    values: [],
  });
  if (fill.error) throw new Error(fill.error);
  await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'the panel hidden at start' });
  await run(desktop.env, ['key', 'super+v']);
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel shown' });
  // Remount the history view so it lists the filled database.
  await driver.actions().keyDown(Key.CONTROL).sendKeys('2').keyUp(Key.CONTROL).perform();
  await driver.actions().keyDown(Key.CONTROL).sendKeys('1').keyUp(Key.CONTROL).perform();
  await waitFor(() => driver.executeScript("return document.querySelectorAll('.item-row').length > 10"), { what: 'the list' });
  await driver.executeScript(probe);

  const down = [];
  const floor = [];
  for (let i = 0; i < runs; i++) {
    await driver.executeScript('window.__keys.pending = window.__keys.nextSelectionPaint();');
    await driver.actions().sendKeys(Key.ARROW_DOWN).perform();
    down.push(await driver.executeAsyncScript('window.__keys.pending.then(arguments[0]);'));
    floor.push(await driver.executeAsyncScript('const t = performance.now(); window.__keys.frame().then((p) => arguments[0](p - t));'));
  }

  const show = [];
  const tool = [];
  for (let i = 0; i < runs; i++) {
    await run(desktop.env, ['key', 'super+v']);
    await waitFor(async () => (await panelMapState(desktop)) === 'IsUnMapped', { what: 'the panel hidden' });
    await sleep(150);
    await driver.executeScript('window.__keys.pending = window.__keys.nextShowPaint();');
    const pressed = performance.timeOrigin + performance.now();
    await run(desktop.env, ['key', 'super+v']);
    show.push((await driver.executeAsyncScript('window.__keys.pending.then(arguments[0]);')) - pressed);
    const t = performance.now();
    await run(desktop.env, ['key', 'shift']);
    tool.push(performance.now() - t);
    await sleep(150);
  }
  console.log(`load average ${loadavg().map((l) => l.toFixed(1)).join(' ')} (shared machine: figures are upper bounds)`);
  console.log(`Down -> selection painted (${ENTRIES} entries): ${fmt(down)}`);
  console.log(`  baseline, frame floor:                      ${fmt(floor)}`);
  console.log(`Super+V -> panel painted:                      ${fmt(show)}`);
  console.log(`  baseline, xdotool start to exit:           ${fmt(tool)}`);
} finally {
  await session.stop();
  await desktop.stop();
}
