// The panel's frames while the text of a screenshot is read in the
// background, beside the same panel with no reading, in one run.
//   node bench/ocr_frames.mjs [rounds]      (rounds: screenshots read, default 3)
//
// The real application on Xvfb, driven over WebDriver (tests/e2e/harness.mjs).
// The history holds 400 texts; the panel is shown and its list scrolls by
// itself, a step each frame, bouncing at the ends, so every frame has work
// (the virtual list renders new rows). In the page, each frame's time is the
// gap between two requestAnimationFrame callbacks (16.7 ms at 60 Hz when no
// frame is missed).
//
// A round: the list scrolls while a fresh 1920x1080 screenshot (ImageMagick
// draws twenty lines of text) is copied with xclip; the page asks the
// history every 250 ms whether the image's row is stored (the capture) and
// whether its text is (the reading), and stops once it is. Then the same
// scrolling for as long again with no screenshot (the baseline), with the
// same asking. Frames are split by when they began: during the capture
// (copy to row stored), during the reading (row stored to text stored),
// and the baseline; then as long again beside a busy loop at the reader's
// priority (the control: a core kept busy, without Tesseract).
//
// Under load the reader (one thread, SCHED_IDLE) waits for idle cores, so
// the reading can take much longer than its CPU time; the figures that
// matter are the frame times, not the reading's length.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { binary, clipboardOf, deadline, showPanel, sqlExecute, sqlSelect, startDesktop, startSession, waitFor } from '../tests/e2e/harness.mjs';

const rounds = Number(process.argv[2] ?? 3);
const TEXTS = 400;
// The longest a round may wait for the text to be stored before it counts
// as hung.
const READ_LIMIT_MS = 300_000;

const progress = (text) => process.stderr.write(`[ocr-frames] ${text}\n`);
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');

function screenshot(dir, round) {
  const png = join(dir, `screenshot-${round}.png`);
  const args = ['-size', '1920x1080', "xc:#f4f4f4", '-font', 'DejaVu-Sans', '-pointsize', '22', '-fill', '#222222'];
  for (let line = 0; line < 20; line++) {
    args.push('-annotate', `+40+${60 + line * 48}`,
      `Round ${round} line ${line}: the quarterly report lists every invoice and its due date for review`);
  }
  execFileSync('convert', [...args, `png:${png}`]);
  return readFileSync(png);
}

// Runs in the page: scrolls the list a step each frame and notes each
// frame's start, until `stopWhenRead` sees the newest image's text stored
// (and notes when its row was stored), or `forMs` has passed.
const RECORD = `
  const [stopWhenRead, forMs, limitMs, knownImage, done] = arguments;
  const scroller = document.querySelector('.panel-content .virtual-scroll') || document.querySelector('.virtual-scroll');
  if (!scroller) return done({ error: 'no list to scroll' });
  const handler = window.webkit.messageHandlers.orvane;
  const select = (query) => handler.postMessage({ cmd: 'plugin:sql|select', args: { db: 'sqlite:orvane.db', query, values: [] } });
  const began = performance.now();
  const frames = [];
  let step = 23, stored = null, read = null, finished = false, error = null;
  const frame = (now) => {
    frames.push(now);
    const max = scroller.scrollHeight - scroller.clientHeight;
    if (scroller.scrollTop + step > max || scroller.scrollTop + step < 0) step = -step;
    scroller.scrollTop += step;
    if (!finished) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const ask = async () => {
    if (finished) return;
    const elapsed = performance.now() - began;
    try {
      const [row] = await select("SELECT max(id) AS id FROM clipboard_history WHERE content_type = 'image'");
      if (stored === null && row.id !== null && row.id !== knownImage) stored = performance.now();
      if (stored !== null && stopWhenRead) {
        const [text] = await select('SELECT count(*) AS n FROM image_text WHERE entry_id = ' + Number(row.id));
        if (text.n > 0) read = performance.now();
      }
    } catch (e) {
      error = String(e);
    }
    if (read !== null || error !== null || (!stopWhenRead && elapsed >= forMs) || elapsed >= limitMs) {
      finished = true;
      done({ frames, began, stored, read, error, newestImage: knownImage });
      return;
    }
    setTimeout(ask, 250);
  };
  setTimeout(ask, 250);
`;

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
function describe(label, gaps) {
  if (gaps.length === 0) return `${label}: no frames`;
  const sorted = [...gaps].sort((a, b) => a - b);
  const over = (ms) => gaps.filter((g) => g > ms).length;
  return `${label}: ${gaps.length} frames, median ${percentile(sorted, 50).toFixed(1)} ms, ` +
    `95th percentile ${percentile(sorted, 95).toFixed(1)}, worst ${sorted[sorted.length - 1].toFixed(1)}; ` +
    `over 20 ms: ${over(20)} (${((100 * over(20)) / gaps.length).toFixed(1)} %), over 50 ms: ${over(50)}`;
}

// Frame gaps, each filed under the frame's start.
function gapsBetween(frames, from, to) {
  const gaps = [];
  for (let i = 1; i < frames.length; i++) {
    if (frames[i - 1] >= from && frames[i - 1] < to) gaps.push(frames[i] - frames[i - 1]);
  }
  return gaps;
}

console.log(`${binary}; load average at start: ${load()} (${cpus().length} CPUs)`);
const work = mkdtempSync(join(tmpdir(), 'orvane-ocr-frames-'));
const desktop = await startDesktop();
let session = null;
const clipboard = clipboardOf(desktop);
try {
  session = await startSession(desktop);
  const { driver } = session;
  await driver.manage().setTimeouts({ script: READ_LIMIT_MS + 60_000 });
  await waitFor(async () => (await driver.executeScript('return document.readyState')) === 'complete', { what: 'the page' });
  const [{ setting: on }] = await sqlSelect(driver, "SELECT value AS setting FROM settings WHERE key = 'find_text_in_images'");
  if (on !== 'true') throw new Error(`"Find text in images" is ${on}`);
  await sqlExecute(driver,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${TEXTS})
     INSERT INTO clipboard_history (content, content_type, content_hash, created_at)
     SELECT 'bench row ' || i || ': ' || hex(randomblob(48)), 'text', 'ocr-frames-' || i,
            datetime('now', 'localtime', '-' || i || ' minutes') FROM n`);
  // The listing loads again when its tab is mounted again.
  await driver.executeScript(`document.querySelectorAll('[role="tab"]')[1].click();`);
  await driver.executeScript(`document.querySelectorAll('[role="tab"]')[0].click();`);
  await showPanel(desktop, driver);
  await waitFor(
    () => driver.executeScript(`const s = document.querySelector('.virtual-scroll');
      return !!s && s.scrollHeight > 3 * s.clientHeight && document.querySelectorAll('[data-hover-item="true"]').length > 5;`),
    { timeout: 30000, what: 'a list long enough to scroll' },
  );

  const capture = [], reading = [], baseline = [], spun = [];
  const readTimes = [];
  for (let round = 1; round <= rounds; round++) {
    const png = screenshot(work, round);
    const [{ id: knownImage }] = await sqlSelect(driver, "SELECT max(id) AS id FROM clipboard_history WHERE content_type = 'image'");
    progress(`round ${round}: scrolling, then copying a 1920x1080 screenshot (${png.length} bytes of PNG)`);
    const recording = deadline(driver.executeAsyncScript(RECORD, true, 0, READ_LIMIT_MS, knownImage), READ_LIMIT_MS + 30_000, 'the recording during a read');
    // A second of frames before the copy, so that the copy falls well
    // inside the recording.
    await new Promise((r) => setTimeout(r, 1000));
    await clipboard.copy(png, 'image/png');
    const during = await recording;
    if (during.error) throw new Error(`round ${round}: ${during.error}`);
    if (during.read === null) throw new Error(`hung: round ${round}: the screenshot's text was not stored within ${READ_LIMIT_MS / 1000} s`);
    capture.push(...gapsBetween(during.frames, during.began, during.stored));
    reading.push(...gapsBetween(during.frames, during.stored, during.read));
    readTimes.push({ capture: during.stored - during.began - 1000, read: during.read - during.stored });
    // Where the long frames fell, for a look at what caused them.
    const long = [];
    for (let i = 1; i < during.frames.length; i++) {
      const gap = during.frames[i] - during.frames[i - 1];
      if (gap > 25) long.push(`${gap.toFixed(0)} ms at ${(during.frames[i - 1] - during.stored).toFixed(0)}`);
    }
    if (process.env.OCR_FRAMES_LONG) progress(`round ${round}: frames over 25 ms (start, from the row stored; the text was stored at ${(during.read - during.stored).toFixed(0)}): ${long.join(', ') || 'none'}`);
    const length = Math.max(5000, during.read - during.began);
    progress(`round ${round}: text stored ${(during.read - during.stored).toFixed(0)} ms after the row; baseline for ${length.toFixed(0)} ms`);
    const quiet = await deadline(driver.executeAsyncScript(RECORD, false, length, length + 5000, during.newestImage), length + 60_000, 'the baseline recording');
    if (quiet.error) throw new Error(`round ${round}: ${quiet.error}`);
    baseline.push(...gapsBetween(quiet.frames, quiet.began, Infinity));
    // The control: as long again with a busy loop at the reader's priority
    // (SCHED_IDLE, one thread) and no screenshot. Frames that suffer as much
    // here suffer from a core kept busy, whatever keeps it busy; frames that
    // suffer only during the reading suffer from the reader itself.
    const spinner = spawn('chrt', ['--idle', '0', process.execPath, '-e', 'for (;;) {}'], { stdio: 'ignore' });
    const spinnerExited = new Promise((r) => spinner.on('exit', r));
    try {
      const busy = await deadline(driver.executeAsyncScript(RECORD, false, length, length + 5000, during.newestImage), length + 60_000, 'the recording beside a busy loop');
      if (busy.error) throw new Error(`round ${round}: ${busy.error}`);
      spun.push(...gapsBetween(busy.frames, busy.began, Infinity));
    } finally {
      spinner.kill('SIGKILL');
      await spinnerExited;
    }
  }
  console.log(`rounds: ${rounds}; copy -> row stored ${readTimes.map((t) => t.capture.toFixed(0)).join(', ')} ms; ` +
    `row stored -> text stored ${readTimes.map((t) => t.read.toFixed(0)).join(', ')} ms (wall clock)`);
  console.log(describe('frames while the screenshot is captured', capture));
  console.log(describe('frames while its text is read', reading));
  console.log(describe('frames with no screenshot (baseline)', baseline));
  console.log(describe('frames beside a busy loop at the reader\'s priority (control)', spun));
} finally {
  await clipboard.stop();
  await session?.stop();
  await desktop.stop();
  rmSync(work, { recursive: true, force: true });
  console.log(`load average at the end: ${load()}`);
}
