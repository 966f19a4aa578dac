// The panel opens wholly inside the work area whatever the scale: here scale
// 2 on a 2560x1440 screen, 1280 logical pixels wide, narrower than the
// widest panel window (1368). Clicks come from the stand-in tray host.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, startProcess, stopProcess, startTrayHost, waitFor, binary, panelWindowInfo } from './harness.mjs';

const started = [];
after(async () => {
  for (const stop of started.reverse()) await stop();
});

async function windowInfo(desktop) {
  const text = await panelWindowInfo(desktop.env);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)[1]);
  return {
    mapped: /Map State: IsViewable/.test(text),
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
  };
}

test('at scale 2 on a 1280-logical-pixel screen the whole panel window is on screen', async () => {
  const desktop = await startDesktop({ screen: '2560x1440', env: { GDK_SCALE: '2' } });
  started.push(() => desktop.stop());
  const host = await startTrayHost(desktop);
  started.push(() => host.stop());
  const app = startProcess(binary, [], { env: desktop.env });
  started.push(() => stopProcess(app));

  // The icon at the far right of the top edge, in screen pixels.
  await host.click('Activate', 2500, 10);
  const info = await waitFor(async () => {
    const i = await windowInfo(desktop).catch(() => null);
    return i?.mapped && i.width !== 1360 ? i : null; // 1360: the hidden window's first size (680 at scale 2)
  }, { timeout: 20000, what: 'the panel to show, placed' });
  const line = desktop.log().split('\n').find((l) => l.startsWith('position_window click='));
  assert.ok(line, 'no placement line');
  assert.match(line, /scale=2 /);
  assert.match(line, /win_size=\(1280x\d+\)/, line);

  // xwininfo reports screen pixels: 1280 logical pixels are the screen's width.
  assert.ok(info.x >= 0, `left edge ${info.x} off screen`);
  assert.ok(info.x + info.width <= 2560, `right edge ${info.x + info.width} off screen`);
  assert.ok(info.y >= 0 && info.y + info.height <= 1440, `window ${info.y}+${info.height} off screen`);
  assert.equal(info.width, 2560);
});
