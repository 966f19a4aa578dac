// The daily loop on Wayland desktops:
//   node bench/wayland_keys.mjs [runs]        (default 15 per figure)
// - portal Activated -> panel painted: the real xdg-desktop-portal with the
//   suite's backend; from just before the backend is told to send Activated
//   to the end of the first frame after the page became visible (clocks
//   compared through performance.timeOrigin).
// - choose -> paste key delivered, on a headless sway: from the Enter
//   keydown's time stamp in the page to the moment the suite's Wayland
//   application reports the V of the paste key (its line read here); and
//   from the page's paste_into_previous_window command to the same moment.
// ORVANE_BINARY=<file> measures another build of the application.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { loadavg } from 'node:os';
import {
  startDesktop, startSession, startProcess, stopProcess, waitFor, sleep, panelMapState, repoRoot,
} from '../tests/e2e/harness.mjs';
import { preparePortalDesktop, startPortal } from '../tests/e2e/portal.mjs';
import { startSway } from '../tests/e2e/sway.mjs';
import { runCli } from '../tests/e2e/cli.mjs';

const { Key } = createRequire(new URL('../tests/e2e/package.json', import.meta.url))('selenium-webdriver');
const runs = Number(process.argv[2] ?? 15);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const fmt = (v) => `median ${median(v).toFixed(1)} ms (min ${Math.min(...v).toFixed(1)}, max ${Math.max(...v).toFixed(1)}, n=${v.length})`;
const now = () => performance.timeOrigin + performance.now();
const frame = 'new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.timeOrigin + performance.now()), 0)))';

async function activatedToPainted() {
  const desktop = await startDesktop();
  preparePortalDesktop(desktop);
  const portal = await startPortal(desktop);
  const session = await startSession(desktop);
  const { driver } = session;
  try {
    await waitFor(() => portal.backend.output.includes('BindShortcuts'), { what: 'the bind' });
    const shown = [];
    for (let i = 0; i < runs; i++) {
      if ((await panelMapState(desktop)) === 'IsViewable') {
        portal.activate();
        await waitFor(async () => (await panelMapState(desktop)) !== 'IsViewable', { what: 'the panel hidden' });
      }
      await sleep(150);
      await driver.executeScript(`window.__shown = new Promise((resolve) => document.addEventListener('visibilitychange',
        () => ${frame}.then(resolve), { once: true }));`);
      const sent = now();
      portal.activate();
      shown.push((await driver.executeAsyncScript('window.__shown.then(arguments[0]);')) - sent);
      await sleep(150);
    }
    return shown;
  } finally {
    await session.stop();
    await portal.stop();
    await desktop.stop();
  }
}

async function chooseToPasted() {
  const desktop = await startDesktop();
  const sway = await startSway(desktop.dir);
  Object.assign(desktop.env, { WAYLAND_DISPLAY: sway.socket, XDG_SESSION_TYPE: 'wayland' });
  const session = await startSession(desktop);
  const { driver } = session;
  const logger = startProcess(join(repoRoot, 'build', 'tests', 'platform', 'wayland_keys', 'wayland_key_logger'),
    ['org.example.Bench'], { env: desktop.env });
  try {
    await waitFor(() => logger.output.includes('focus\n'), { what: 'the application to get the focus' });
    await waitFor(() => desktop.log().includes('virtual keyboard ready'), { what: 'the virtual keyboard' });
    await runCli(desktop.env, ['add'], { input: 'bench paste' });
    const delivered = [];
    const fromCommand = [];
    for (let i = 0; i < runs; i++) {
      await runCli(desktop.env, ['toggle']);
      await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel shown' });
      await waitFor(() => driver.executeScript("return document.querySelectorAll('.item-row').length > 0"), { what: 'a row' });
      await driver.executeScript(`window.__pressed = null; window.__pasteAsked = null;
        window.addEventListener('keydown',
          (e) => (window.__pressed = performance.timeOrigin + e.timeStamp), { capture: true, once: true });
        const handler = window.webkit.messageHandlers.orvane;
        if (!handler.__timed) {
          const post = handler.postMessage.bind(handler);
          handler.postMessage = (message) => {
            if (message.cmd === 'paste_into_previous_window') window.__pasteAsked = performance.timeOrigin + performance.now();
            return post(message);
          };
          handler.__timed = true;
        }`);
      const seen = logger.output.split('paste ctrl').length;
      let arrived = null;
      const watch = (d) => { if (arrived === null && String(d).includes('paste ctrl')) arrived = now(); };
      logger.stdout.on('data', watch);
      await driver.actions().sendKeys(Key.ENTER).perform();
      await waitFor(() => logger.output.split('paste ctrl').length > seen, { what: 'the paste key' });
      logger.stdout.off('data', watch);
      const [pressed, asked] = await driver.executeScript('return [window.__pressed, window.__pasteAsked]');
      delivered.push(arrived - pressed);
      // A paste sent before the wrapper saw the command has no start time.
      if (asked !== null) fromCommand.push(arrived - asked);
      await waitFor(async () => (await panelMapState(desktop)) !== 'IsViewable', { what: 'the panel hidden' });
      await sleep(150);
    }
    return { delivered, fromCommand };
  } finally {
    await stopProcess(logger);
    await session.stop();
    await stopProcess(sway.process);
    await desktop.stop();
  }
}

const shown = await activatedToPainted();
const pasted = await chooseToPasted();
console.log(`load average ${loadavg().map((l) => l.toFixed(1)).join(' ')} (shared machine: figures are upper bounds)`);
console.log(`portal Activated -> panel painted:       ${fmt(shown)}`);
console.log(`choose (Enter) -> paste key on sway:     ${fmt(pasted.delivered)}`);
// The page waits a fixed time after the copy before it asks for the paste;
// this is the part that is the paste's own.
console.log(`  paste command -> paste key on sway:   ${fmt(pasted.fromCommand)}`);
