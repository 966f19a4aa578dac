// A 3840x2160 screenshot-like PNG (gradient, boxes, lines of text) drawn with
// ImageMagick: the capture the memory benches take.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startProcess, waitFor } from '../tests/e2e/harness.mjs';

export function screenshotPng(path) {
  const draw = [];
  for (let i = 0; i < 12; i++) draw.push('-fill', i % 2 ? '#ffffff' : '#2b303b', '-draw', `rectangle ${200 + i * 280},${150 + i * 120} ${1400 + i * 200},${900 + i * 90}`);
  for (let i = 0; i < 60; i++) draw.push('-fill', '#333333', '-pointsize', '22', '-annotate', `+${240 + (i % 3) * 900}+${200 + i * 30}`, `Line ${i} of text on a screen ${i * 7919}`);
  execFileSync('convert', ['-size', '3840x2160', 'gradient:#dfe6ee-#8aa4c0', ...draw, '-depth', '8', `PNG32:${path}`]);
}

// Copies such a screenshot on `desktop` with xclip and waits until Orvane has
// stored it in `database`. Returns the xclip that still owns the clipboard.
export async function captureScreenshot(desktop, database) {
  const png = join(desktop.dir, 'screenshot.png');
  screenshotPng(png);
  const owner = startProcess('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'image/png', '-i', png], { env: desktop.env, stdio: 'ignore' });
  const images = () => Number(execFileSync('sqlite3', [database, "SELECT count(*) FROM clipboard_history WHERE content_type = 'image'"], { encoding: 'utf8' }));
  await waitFor(() => images() > 0, { timeout: 30000, interval: 20, what: 'the screenshot stored' });
  return owner;
}
