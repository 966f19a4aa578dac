// A click on the tray icon with the panel shown hides it, and it stays
// hidden: the press (which the pointer monitor counts as outside, the icon
// being drawn by the tray host) hides the panel, and the activation that the
// release brings must not show it again. Once with the stand-in
// StatusNotifierWatcher, once with a real XEmbed tray (trayer).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  startDesktop, startProcess, stopProcess, startTrayHost, waitFor, sleep, binary, panelMapState, showPanel,
} from './harness.mjs';

const absorbed = "toggle_window: the click's press already hid the panel";

const started = [];
after(async () => {
  for (const stop of started.reverse()) await stop();
});

async function desktopWithApp({ host }) {
  const desktop = await startDesktop();
  started.push(() => desktop.stop());
  const hostProcess = await host(desktop);
  const app = startProcess(binary, [], { env: desktop.env });
  started.push(() => stopProcess(app));
  const logLines = () => desktop.log().split('\n').filter(Boolean);
  await waitFor(() => logLines().some((l) => l.startsWith('install_global_click_monitor: monitor=')), {
    timeout: 20000,
    what: 'the pointer monitor to be installed',
  });
  return { desktop, app, hostProcess, logLines };
}

const mapped = async (desktop) => (await panelMapState(desktop).catch(() => undefined)) === 'IsViewable';

const xdotool = (desktop, ...args) => execFileSync('xdotool', args, { env: desktop.env, stdio: 'ignore' });

test('StatusNotifierItem: a press on the icon, then its activation, leaves the panel hidden', async () => {
  let host;
  const { desktop, logLines } = await desktopWithApp({
    host: async (d) => {
      host = await startTrayHost(d);
      started.push(() => host.stop());
    },
  });
  // The host draws the icon around (1500, 10); the panel opens below it.
  await showPanel(desktop, null, { show: () => host.click('Activate', 1500, 10) });

  xdotool(desktop, 'mousemove', '1500', '10', 'mousedown', '1');
  await waitFor(async () => !(await mapped(desktop)), { what: 'the press to hide the panel' });
  // Held a while, as a slow click is; the release activates the icon.
  await sleep(800);
  xdotool(desktop, 'mouseup', '1');
  await host.click('Activate', 1500, 10);
  await waitFor(() => logLines().includes(absorbed), { what: 'the activation to be handled' });
  await sleep(300);
  assert.equal(await mapped(desktop), false, 'the panel came back after the click that hid it');

  // The next click is a click of its own: it shows the panel.
  await host.click('Activate', 1500, 10);
  await waitFor(() => mapped(desktop), { what: 'a later click to show the panel' });
});

test('XEmbed (trayer): a second click on the icon hides the panel for good', async () => {
  const { desktop, logLines } = await desktopWithApp({
    host: async (d) => {
      const trayer = startProcess('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request',
        '--height', '32', '--SetDockType', 'true'], { env: d.env });
      started.push(() => stopProcess(trayer));
      return trayer;
    },
  });
  // The icon fills trayer's panel window (one icon, width as requested);
  // trayer's other windows are tiny or off screen.
  const geometry = await waitFor(() => {
    try {
      const ids = execFileSync('xdotool', ['search', '--class', 'trayer'], { env: desktop.env, encoding: 'utf8' })
        .trim().split(/\s+/);
      for (const id of ids) {
        const text = execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { env: desktop.env, encoding: 'utf8' });
        const value = (key) => Number(new RegExp(`${key}=(-?\\d+)`).exec(text)[1]);
        const g = { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
        if (g.width >= 16 && g.width < 200 && g.height >= 16 && g.x >= 0) return g;
      }
      return null;
    } catch {
      return null;
    }
  }, { timeout: 15000, what: 'the tray to embed the icon' });
  await sleep(300); // let the tray lay the icon out
  const cx = String(geometry.x + Math.floor(geometry.width / 2));
  const cy = String(geometry.y + Math.floor(geometry.height / 2));

  xdotool(desktop, 'mousemove', '--sync', cx, cy);
  await showPanel(desktop, null, { show: () => xdotool(desktop, 'click', '1') });

  xdotool(desktop, 'click', '1');
  await waitFor(() => logLines().some((l) => l === absorbed || l === 'toggle_window: hiding panel'), {
    what: 'the second click to be handled',
  });
  await sleep(500);
  assert.equal(await mapped(desktop), false, 'the panel came back after the click that hid it');
});
