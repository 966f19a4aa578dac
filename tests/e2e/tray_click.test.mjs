// A click on the tray icon with the panel shown hides it, and it stays
// hidden: the press (which the pointer monitor counts as outside, the icon
// being drawn by the tray host) hides the panel, and the activation that the
// release brings must not show it again, so long as it comes within 1.5 s
// of the press. A hide with no press on the icon absorbs nothing, and the
// menu's "Open Orvane" never hides. Once with the stand-in
// StatusNotifierWatcher, once with a real XEmbed tray (trayer).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import {
  startDesktop, startProcess, stopProcess, startTrayHost, waitFor, sleep, binary, panelMapState, showPanel, repoRoot,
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

// Which tray activations a hide absorbs: only the one that finishes a press
// on the icon, and only within 1.5 s of that press. One desktop for the table.
test('StatusNotifierItem: only an activation within 1.5 s of a press on the icon is absorbed', async () => {
  let host;
  const { desktop, app, logLines } = await desktopWithApp({
    host: async (d) => {
      host = await startTrayHost(d);
      started.push(() => host.stop());
    },
  });
  const shows = () => logLines().filter((l) => l === 'show_panel_window: window.show + set_focus').length;
  // A helper window that takes the input focus when it maps: a focus loss
  // with no press anywhere.
  const focusThief = () => startProcess('/usr/bin/python3',
    [join(repoRoot, 'tests', 'e2e', 'support', 'key_recorder.py'), 'OrvaneFocusThief'], { env: desktop.env });
  const cases = [
    // The host draws the icon around (1500, 10); the panel opens below it.
    { name: 'a quick click on the icon', hide: async () => pressOnIcon(desktop), holdMs: 100, shownAfter: false },
    { name: 'a press held on the icon past 1.5 s', hide: async () => pressOnIcon(desktop), holdMs: 2000, shownAfter: true },
    {
      name: 'a focus loss with no press on the icon',
      hide: async () => {
        const thief = focusThief();
        started.push(() => stopProcess(thief));
        return thief;
      },
      holdMs: 0,
      shownAfter: true,
    },
  ];
  for (const c of cases) {
    await showPanel(desktop, null, { show: () => host.click('Activate', 1500, 10) });
    const before = shows();
    const absorbedBefore = logLines().filter((l) => l === absorbed).length;
    const helper = await c.hide();
    await waitFor(async () => !(await mapped(desktop)), { what: `${c.name}: the panel to hide` });
    if (c.holdMs) await sleep(c.holdMs);
    if (helper === 'pressed') xdotool(desktop, 'mouseup', '1');
    await host.click('Activate', 1500, 10);
    if (c.shownAfter) {
      await waitFor(() => shows() > before && mapped(desktop), { what: `${c.name}: the activation to show the panel` });
    } else {
      await waitFor(() => logLines().filter((l) => l === absorbed).length > absorbedBefore, {
        what: `${c.name}: the activation to be absorbed`,
      });
      await sleep(300);
      assert.equal(await mapped(desktop), false, `${c.name}: the panel came back after the click that hid it`);
    }
    if (helper && helper !== 'pressed') await stopProcess(helper);
  }

  // "Open Orvane" from the tray menu only opens: twice in a row leaves the
  // panel shown.
  const item = await host.item();
  const layout = execFileSync('gdbus', ['call', '--session', '--dest', item, '--object-path', '/MenuBar', '--method',
    'com.canonical.dbusmenu.GetLayout', '0', 'int32 -1', '[]'], { env: desktop.env, encoding: 'utf8' });
  const openId = /<\((\d+), \{[^}]*'label': <'Open Orvane'>/.exec(layout)?.[1];
  assert.ok(openId, `no "Open Orvane" entry in ${layout}`);
  const open = () => execFileSync('gdbus', ['call', '--session', '--dest', item, '--object-path', '/MenuBar',
    '--method', 'com.canonical.dbusmenu.Event', openId, 'clicked', '<int32 0>', '0'], { env: desktop.env, stdio: 'ignore' });
  await showPanel(desktop, null, { show: open });
  for (let again = 0; again < 2; again++) {
    const handled = logLines().filter((l) => l.startsWith('open_window:')).length;
    open();
    await waitFor(() => logLines().filter((l) => l.startsWith('open_window:')).length > handled, {
      what: '"Open Orvane" to be handled',
    });
    await sleep(300);
    assert.equal(await mapped(desktop), true, '"Open Orvane" hid the shown panel');
  }
});

async function pressOnIcon(desktop) {
  xdotool(desktop, 'mousemove', '1500', '10', 'mousedown', '1');
  return 'pressed';
}

test('XEmbed (trayer): a second click on the icon hides the panel for good', async () => {
  const { desktop, app, logLines } = await desktopWithApp({
    host: async (d) => {
      const trayer = startProcess('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request',
        '--height', '32', '--SetDockType', 'true'], { env: d.env });
      started.push(() => stopProcess(trayer));
      return trayer;
    },
  });
  // The icon fills trayer's panel window (one icon, width as requested) but
  // for its border; trayer's other windows are tiny or off screen. The tray
  // embeds the icon before it maps it and gives it its size: the click waits
  // until one of the app's viewable windows (the panel is not shown yet, so
  // the icon), at least 16 pixels square, covers the middle of that panel.
  const geometries = (args) => {
    const ids = execFileSync('xdotool', ['search', ...args], { env: desktop.env, encoding: 'utf8' }).trim().split(/\s+/);
    return ids.map((id) => {
      const text = execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { env: desktop.env, encoding: 'utf8' });
      const value = (key) => Number(new RegExp(`${key}=(-?\\d+)`).exec(text)[1]);
      return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
    });
  };
  const middle = (g) => ({ x: g.x + Math.floor(g.width / 2), y: g.y + Math.floor(g.height / 2) });
  const covers = (icon, point) => icon.width >= 16 && icon.height >= 16 && icon.x <= point.x &&
    point.x < icon.x + icon.width && icon.y <= point.y && point.y < icon.y + icon.height;
  let seen = 'nothing yet';
  const geometry = await waitFor(() => {
    try {
      const panels = geometries(['--class', 'trayer'])
        .filter((g) => g.width >= 16 && g.width < 200 && g.height >= 16 && g.x >= 0);
      const icons = geometries(['--onlyvisible', '--pid', String(app.pid)]);
      seen = `trayer's panel ${JSON.stringify(panels)}, the app's windows ${JSON.stringify(icons)}`;
      return panels.find((panel) => icons.some((icon) => covers(icon, middle(panel)))) ?? null;
    } catch (error) {
      seen = String(error);
      return null;
    }
  }, { timeout: 15000, what: 'the tray to map the icon at its size' }).catch((failure) => {
    throw new Error(`${failure.message}; last seen: ${seen}`);
  });
  const cx = String(middle(geometry).x);
  const cy = String(middle(geometry).y);

  xdotool(desktop, 'mousemove', '--sync', cx, cy);
  await showPanel(desktop, null, { show: () => xdotool(desktop, 'click', '1') });

  xdotool(desktop, 'click', '1');
  try {
    await waitFor(() => logLines().some((l) => l === absorbed || l === 'toggle_window: hiding panel'), {
      what: 'the second click to be handled',
    });
  } catch (failure) {
    console.error(`--- the debug log ---\n${desktop.log()}`);
    throw failure;
  }
  await sleep(500);
  assert.equal(await mapped(desktop), false, 'the panel came back after the click that hid it');
});
