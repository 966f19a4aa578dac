// The panel window's X shape in the real application: the rectangles the
// page reports become the window's bounding and input shape (read back with
// the Shape extension), and a press on the window's empty part reaches the
// window beneath it.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import webdriver from 'selenium-webdriver';
import {
  startDesktop, startSession, startProcess, stopProcess, waitFor, deadline, testWithin, invoke, showPanel,
  panelWindowInfo, panelMapState, repoRoot, startTrayHost, clipboardOf,
} from './harness.mjs';
import { historyRows, hoverRow, previewCard } from './panel.mjs';

const { By } = webdriver;

const xshape = join(repoRoot, 'tests', 'e2e', 'xshape.py');

let desktop;
let session;
let tray;
let clipboard;

function run(command, args, ms = 10000) {
  return deadline(new Promise((resolveRun, reject) => {
    execFile(command, args, { env: desktop.env }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${command} failed: ${stderr || error.message}`));
      else resolveRun(stdout);
    });
  }), ms, `${command} ${args.join(' ')}`);
}

async function panelGeometry() {
  const text = await panelWindowInfo(desktop.env);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)[1]);
  return {
    id: /Window id: (0x[0-9a-f]+)/.exec(text)[1],
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
  };
}

// A region in one canonical form: the X server splits a union of rectangles
// into bands of its own choosing, so regions are compared as bands of
// covered x-spans, equal neighbouring bands merged.
function canonical(rects) {
  const edges = [...new Set(rects.flatMap(([, y, , h]) => [y, y + h]))].sort((a, b) => a - b);
  const bands = [];
  for (let i = 0; i + 1 < edges.length; i++) {
    const [top, bottom] = [edges[i], edges[i + 1]];
    const spans = rects.filter(([, y, , h]) => y <= top && y + h >= bottom).map(([x, , w]) => [x, x + w])
      .sort((a, b) => a[0] - b[0]);
    const merged = [];
    for (const span of spans) {
      const last = merged.at(-1);
      if (last && span[0] <= last[1]) last[1] = Math.max(last[1], span[1]);
      else merged.push([...span]);
    }
    if (merged.length === 0) continue;
    const previous = bands.at(-1);
    if (previous && previous.bottom === top && JSON.stringify(previous.spans) === JSON.stringify(merged)) {
      previous.bottom = bottom;
    } else {
      bands.push({ top, bottom, spans: merged });
    }
  }
  return JSON.stringify(bands);
}

async function shapeOf(windowId) {
  return JSON.parse(await run('/usr/bin/python3', [xshape, 'rects', windowId]));
}

before(async () => {
  desktop = await startDesktop();
  tray = await startTrayHost(desktop);
  session = await startSession(desktop);
  clipboard = clipboardOf(desktop);
});

after(async () => {
  await clipboard?.stop();
  await session?.stop();
  await tray?.stop();
  await desktop?.stop();
});

// What the page paints, as the window's shape should hold it: each part's
// box widened to whole pixels.
async function paintedParts(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll('.panel, .preview-card, .toast.show')].map((e) => {
      const b = e.getBoundingClientRect();
      const x = Math.max(0, Math.floor(b.x)), y = Math.max(0, Math.floor(b.y));
      return [x, y, Math.ceil(b.x + b.width) - x, Math.ceil(b.y + b.height) - y];
    });`);
}

testWithin('the reported rectangles become the bounding and the input shape', async () => {
  const { driver } = session;
  await showPanel(desktop, driver);
  const panel = await panelGeometry();
  const half = Math.floor(panel.width / 2);
  const answer = await invoke(driver, 'set_window_shape', {
    rects: [{ x: half, y: 0, width: panel.width - half, height: panel.height }, { x: 10.5, y: 20.25, width: 99.2, height: 30 }],
  });
  assert.deepEqual(answer, { ok: null });
  const expected = canonical([[10, 20, 100, 31], [half, 0, panel.width - half, panel.height]]);
  await waitFor(async () => canonical((await shapeOf(panel.id)).bounding) === expected, { what: 'the bounding shape' });
  assert.equal(canonical((await shapeOf(panel.id)).input), expected);

  const refused = await invoke(driver, 'set_window_shape', { rects: [{ x: 0, y: 0, width: -5, height: 10 }] });
  assert.match(refused.error, /negative size/);
  assert.equal(canonical((await shapeOf(panel.id)).bounding), expected, 'a refused shape leaves the last one');
});

testWithin('a press on the empty part of the window reaches the window beneath, and the panel hides', async () => {
  const { driver } = session;
  await showPanel(desktop, driver);
  const panel = await panelGeometry();
  const half = Math.floor(panel.width / 2);
  assert.deepEqual(await invoke(driver, 'set_window_shape', {
    rects: [{ x: half, y: 0, width: panel.width - half, height: panel.height }],
  }), { ok: null });
  const shape = canonical([[half, 0, panel.width - half, panel.height]]);
  await waitFor(async () => canonical((await shapeOf(panel.id)).input) === shape, { what: 'the input shape' });

  const catcher = startProcess('/usr/bin/python3', [xshape, 'catcher', String(panel.x), String(panel.y), '200', '200'],
    { env: desktop.env, stdio: ['pipe', 'pipe', 'pipe'] });
  try {
    await waitFor(() => catcher.output.includes('ready'), { what: 'the window beneath' });
    await run('xdotool', ['mousemove', String(panel.x + 50), String(panel.y + 60), 'click', '1']);
    await waitFor(() => /press 50 60/.test(catcher.output), { what: 'the press to reach the window beneath' });
    await waitFor(async () => (await panelMapState(desktop)) !== 'IsViewable', { what: 'the panel to hide' });
  } finally {
    catcher.stdin.end();
    await stopProcess(catcher);
  }
});

testWithin('the page keeps the shape to the panel, adding the preview card while it shows', async () => {
  const { driver } = session;
  await showPanel(desktop, driver);
  await clipboard.copy('an entry to rest the pointer on');
  await waitFor(async () => (await historyRows(driver)).some((r) => r.label === 'an entry to rest the pointer on'),
    { what: 'the capture' });
  await invoke(driver, 'hide_window', {});
  await showPanel(desktop, driver, { show: () => tray.click('Activate', 1500, 10) });
  await waitFor(() => driver.executeScript('return window.innerWidth === 1368'), { what: 'the page 1368 px wide' });
  const panel = await panelGeometry();

  const shapeFollowsPage = async (what) => {
    let expected;
    await waitFor(async () => {
      expected = canonical(await paintedParts(driver));
      const shape = await shapeOf(panel.id);
      return canonical(shape.bounding) === expected && canonical(shape.input) === expected;
    }, { what });
    return JSON.parse(expected);
  };

  const panelOnly = await shapeFollowsPage('the shape of the panel alone');
  assert.deepEqual(panelOnly.map((band) => band.spans), [[[1368 - 680, 1368]]]);

  await hoverRow(driver, 'an entry to rest the pointer on');
  await waitFor(() => previewCard(driver), { what: 'the preview card' });
  const withCard = await shapeFollowsPage('the shape to take the card in');
  assert.ok(withCard.some((band) => band.spans.length === 2), 'the card is a part of its own, left of the panel');

  await driver.actions().move({ origin: await driver.findElement(By.css('.search-bar')) }).perform();
  await waitFor(async () => (await previewCard(driver)) === null, { what: 'the card to go' });
  assert.deepEqual((await shapeFollowsPage('the shape without the card')).map((band) => band.spans), [[[688, 1368]]]);
}, 90000);
