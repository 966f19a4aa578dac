// The panel opens wholly inside the work area whatever the scale: here scale
// 2 on a 2560x1440 screen, 1280 logical pixels wide, narrower than the
// widest panel window (1368). Clicks come from the stand-in tray host.
import { after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startDesktop,
  startSession,
  startTrayHost,
  testWithin,
  showPanel,
  clipboardOf,
  waitFor,
  panelWindowInfo,
} from './harness.mjs';
import { historyRows, hoverRow, previewCard } from './panel.mjs';

const started = [];
after(async () => {
  for (const stop of started.reverse()) await stop();
});

async function windowInfo(desktop) {
  const text = await panelWindowInfo(desktop.env);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)[1]);
  return {
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
  };
}

testWithin('at scale 2 on a 1280-logical-pixel screen the panel and its card lie on screen', async () => {
  const desktop = await startDesktop({ screen: '2560x1440', env: { GDK_SCALE: '2' } });
  started.push(() => desktop.stop());
  const tray = await startTrayHost(desktop);
  started.push(() => tray.stop());
  const session = await startSession(desktop);
  started.push(() => session.stop());
  const { driver } = session;
  const clipboard = clipboardOf(desktop);
  started.push(() => clipboard.stop());

  // The icon at the far right of the top edge, in screen pixels.
  await showPanel(desktop, driver, { show: () => tray.click('Activate', 2500, 10) });
  await waitFor(() => driver.executeScript('return window.innerWidth === 1280'), { what: 'the page 1280 px wide' });
  const line = desktop.log().split('\n').find((l) => l.startsWith('position_window click='));
  assert.match(line, /scale=2 .*win_size=\(1280x\d+\)/, line);

  // xwininfo reports screen pixels: the window spans the screen's width.
  const info = await windowInfo(desktop);
  assert.ok(info.x >= 0 && info.x + info.width <= 2560, `window ${info.x}+${info.width} off screen`);
  assert.ok(info.y >= 0 && info.y + info.height <= 1440, `window ${info.y}+${info.height} off screen`);

  // The panel and its gear inside the page, the page inside the window.
  const rect = (css) => driver.executeScript((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
  }, css);
  for (const css of ['.panel', '[aria-label="Settings"]']) {
    const r = await rect(css);
    assert.ok(r.left >= 0 && r.right <= 1280 && r.top >= 0 && r.bottom <= info.height / 2, `${css} at ${JSON.stringify(r)}`);
  }

  // There is room for the card beside the panel: resting on a row shows it.
  await clipboard.copy('placed at scale two');
  await waitFor(async () => (await historyRows(driver)).some((r) => r.label === 'placed at scale two'), { what: 'the capture' });
  await hoverRow(driver, 'placed at scale two');
  await waitFor(() => previewCard(driver), { what: 'the preview card' });
  const card = await rect('.preview-card');
  assert.ok(card.left >= 0 && card.right <= 1280, `card at ${JSON.stringify(card)}`);
});
