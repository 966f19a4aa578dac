// The XEmbed tray icon at scale 2 in a 28 px tray (trayer): the picture is
// drawn whole inside the slot the tray gives it, its outline clear of every
// edge, and it fills the slot rather than shrinking to a speck.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startDesktop, startProcess, stopProcess, waitFor, binary } from './harness.mjs';

const started = [];
after(async () => {
  for (const stop of started.reverse()) await stop();
});

// The icon's pixels as the X server shows them: { width, height, at(x, y) → [r, g, b] }.
function iconPixels(env) {
  const icon = iconWindow(env);
  if (!icon || icon.height < 16) return null;
  const rgb = execFileSync('import', ['-window', icon.id, '-depth', '8', 'rgb:-'], { env });
  if (rgb.length !== icon.width * icon.height * 3) return null;
  const at = (x, y) => [...rgb.subarray((y * icon.width + x) * 3, (y * icon.width + x) * 3 + 3)];
  return { ...icon, at };
}

// The bounding box of the pixels that pass `test`, or null.
function boxOf(pixels, test) {
  let top = Infinity; let bottom = -1; let left = Infinity; let right = -1;
  for (let y = 0; y < pixels.height; y++) {
    for (let x = 0; x < pixels.width; x++) {
      if (test(pixels.at(x, y))) {
        top = Math.min(top, y); bottom = Math.max(bottom, y);
        left = Math.min(left, x); right = Math.max(right, x);
      }
    }
  }
  return bottom < 0 ? null : { top, bottom, left, right };
}

const dark = ([r, g, b]) => r + g + b < 3 * 128;
const amber = ([r, g, b]) => r > 200 && g > 120 && g < 200 && b < 80;

// The icon's own X window: the one of class orvane-tray that trayer embeds.
function iconWindow(env) {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { env, encoding: 'utf8' });
  const line = tree.split('\n').find((l) => l.includes('("orvane-tray" "orvane-tray")'));
  if (!line) return null;
  const [, id, width, height] = /(0x[0-9a-f]+).*?\s(\d+)x(\d+)[+-]/.exec(line);
  return { id, width: Number(width), height: Number(height) };
}

test('XEmbed at scale 2 in a 28 px tray: the icon is drawn whole and fills its slot', async () => {
  const desktop = await startDesktop({ env: { GDK_SCALE: '2' } });
  started.push(() => desktop.stop());
  const trayer = startProcess('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request',
    '--height', '28', '--SetDockType', 'true'], { env: desktop.env });
  started.push(() => stopProcess(trayer));
  const app = startProcess(binary, [], { env: desktop.env });
  started.push(() => stopProcess(app));
  await waitFor(() => desktop.log().includes('install_global_click_monitor: monitor='), {
    timeout: 20000, what: 'the application to set up its tray icon',
  });

  // Drawn (the application's own line), then read back from the X server
  // until the X server shows it: the first pictures may still be GTK's own.
  const drawnLines = () => desktop.log().split('\n').filter((l) => l.startsWith('xembed_tray_icon drawn'));
  await waitFor(() => drawnLines().length > 0, { timeout: 15000, what: 'the tray to embed the icon and size it' });
  const whole = ({ top, bottom, left, right, icon }) => top > 0 && bottom < icon.height - 1 && left > 0 &&
    right < icon.width - 1;
  let seen;
  const outline = await waitFor(() => {
    const pixels = iconPixels(desktop.env);
    const box = pixels && boxOf(pixels, dark);
    seen = box && { icon: pixels, ...box };
    return seen && whole(seen) ? seen : null;
  }, { what: 'the drawn icon' }).catch(() => seen);
  assert.ok(outline, 'no picture in the icon\'s window');

  const { icon, top, bottom, left, right } = outline;
  // 13 logical pixels of slot at scale 2: 26 device pixels.
  assert.match(drawnLines().at(-1), /size=13 scale=2 side=26$/);
  // trayer's slot is 26 device pixels high inside its 28 px panel.
  assert.ok(icon.height <= 28, `the icon's window is ${icon.width}x${icon.height}`);
  const box = `outline ${left}..${right} x ${top}..${bottom} in ${icon.width}x${icon.height}`;
  assert.ok(top > 0 && bottom < icon.height - 1, `the outline touches the slot's top or bottom: cut (${box})`);
  assert.ok(left > 0 && right < icon.width - 1, `the outline touches the slot's side: cut (${box})`);
  // Drawn in device pixels at the slot's size, not a quarter of it.
  assert.ok(bottom - top + 1 >= 0.75 * icon.height, `the picture does not fill the slot (${box})`);

  // Paused: the amber badge in the lower right corner, its dark rim whole
  // below and to the right of the amber (not cut by the slot's edge).
  const drawnBefore = drawnLines().length;
  execFileSync(binary, ['pause'], { env: desktop.env, stdio: 'ignore', timeout: 15000 });
  await waitFor(() => drawnLines().length > drawnBefore, { timeout: 15000, what: 'the paused icon to be drawn' });
  const rimWhole = ({ pixels, top, bottom, left, right }) => {
    const x = Math.floor((left + right) / 2);
    const y = Math.floor((top + bottom) / 2);
    return bottom + 1 < pixels.height && dark(pixels.at(x, bottom + 1)) && right + 1 < pixels.width &&
      dark(pixels.at(right + 1, y));
  };
  let seenBadge;
  const badge = await waitFor(() => {
    const pixels = iconPixels(desktop.env);
    const box = pixels && boxOf(pixels, amber);
    seenBadge = box && { pixels, ...box };
    return seenBadge && rimWhole(seenBadge) ? seenBadge : null;
  }, { what: 'the paused icon with its amber badge' }).catch(() => seenBadge);
  assert.ok(badge, 'no amber badge on the paused icon');
  const middleX = Math.floor((badge.left + badge.right) / 2);
  const middleY = Math.floor((badge.top + badge.bottom) / 2);
  assert.ok(badge.bottom + 1 < badge.pixels.height && dark(badge.pixels.at(middleX, badge.bottom + 1)),
    `the badge's lower rim is cut (amber ${JSON.stringify(badge)})`);
  assert.ok(badge.right + 1 < badge.pixels.width && dark(badge.pixels.at(badge.right + 1, middleY)),
    `the badge's right rim is cut (amber ${JSON.stringify(badge)})`);
  assert.ok(badge.bottom - badge.top + 1 >= 0.4 * badge.pixels.height, 'the badge is a speck');
});
