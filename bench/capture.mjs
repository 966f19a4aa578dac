// Clipboard capture through the whole application.
//   node bench/capture.mjs
// - latency from a copy in another X client (xclip) to `clipboard-changed`
//   reaching the page, median of 20;
// - a 3840x2160 screenshot (8-bit RGBA, 8-bit RGB, 16-bit RGBA) and a 20 MB
//   text copied -> stored in the database, median of 5 each;
// - CPU time of the whole application over 60 s while that screenshot sits
//   on the clipboard.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, startSession, invoke, waitFor, sleep, stopProcess, startProcess, binary } from '../tests/e2e/harness.mjs';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const idleSeconds = Number(process.env.IDLE_SECONDS ?? 60);

function cpuSeconds(pid) {
  const pids = [pid];
  for (const entry of execFileSync('ps', ['-e', '-o', 'pid=,ppid='], { encoding: 'utf8' }).trim().split('\n')) {
    const [p, pp] = entry.trim().split(/\s+/).map(Number);
    if (pids.includes(pp)) pids.push(p);
  }
  let ticks = 0;
  for (const p of pids) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone
    }
  }
  return ticks / 100;
}

function screenshotPng(path) {
  // Something like a desktop: a gradient, window-like panels and lines of
  // text. (A noise image is the worst case: several times slower, since
  // nothing compresses.)
  const draw = [];
  for (let i = 0; i < 12; i++) draw.push('-fill', i % 2 ? '#ffffff' : '#2b303b', '-draw', `rectangle ${200 + i * 280},${150 + i * 120} ${1400 + i * 200},${900 + i * 90}`);
  for (let i = 0; i < 60; i++) draw.push('-fill', '#333333', '-pointsize', '22', '-annotate', `+${240 + (i % 3) * 900}+${200 + i * 30}`, `Line ${i} of some text on a screen, with words and numbers ${i * 7919}`);
  execFileSync('convert', ['-size', '3840x2160', 'gradient:#dfe6ee-#8aa4c0', ...draw, path]);
}

const desktop = await startDesktop();
const session = await startSession(desktop);
const { driver } = session;
const copies = [];
function copy(args, input) {
  const child = startProcess('xclip', ['-selection', 'clipboard', ...args], { env: desktop.env, stdio: ['pipe', 'ignore', 'ignore'] });
  copies.push(child);
  child.stdin.end(input);
  return child;
}
try {
  await waitFor(async () => (await driver.executeScript('return document.readyState')) === 'complete');
  await driver.executeScript(`
    window.__arrivals = [];
    const original = window.__orvaneEmit;
    window.__orvaneEmit = (event, payload) => {
      if (event === 'clipboard-changed') window.__arrivals.push(Date.now());
      return original(event, payload);
    };
    // A large payload's text arrives in slices; the last call completes it.
    const originalSliced = window.__orvaneEmitSliced;
    window.__orvaneEmitSliced = (event, ...rest) => {
      if (event === 'clipboard-changed') window.__arrivals.push(Date.now());
      return originalSliced(event, ...rest);
    };`);

  const latencies = [];
  for (let i = 0; i < 20; i++) {
    const before = await driver.executeScript('return window.__arrivals.length');
    const began = Date.now();
    copy([], `latency probe ${i} ${Math.random()}`);
    await waitFor(async () => (await driver.executeScript('return window.__arrivals.length')) > before, {
      interval: 5,
      what: 'clipboard-changed',
    });
    const arrived = await driver.executeScript('return window.__arrivals[window.__arrivals.length - 1]');
    latencies.push(arrived - began);
    await sleep(100);
  }
  console.log(`capture latency (xclip -> page event): median ${median(latencies)} ms over 20 (min ${Math.min(...latencies)}, max ${Math.max(...latencies)})`);

  const png = join(desktop.dir, 'screen.png');
  screenshotPng(png);
  const count = async (type) =>
    (await invoke(driver, 'plugin:sql|select', { db: 'sqlite:orvane.db', query: 'SELECT COUNT(*) AS n FROM clipboard_history WHERE content_type = $1', values: [type] })).ok?.[0]?.n ?? 0;
  // Screenshot tools put 8-bit PNGs on the clipboard, RGBA or RGB; 16 bits
  // per channel (what ImageMagick makes of a gradient) must be encoded again
  // and shows the cost of that.
  const formats = [
    ['3840x2160 screenshot, 8-bit RGBA', 'PNG32'],
    ['3840x2160 screenshot, 8-bit RGB', 'PNG24'],
    ['3840x2160 screenshot, 16-bit RGBA', 'PNG64'],
  ];
  for (const [label, format] of formats) {
    const stored = [];
    const announced = [];
    for (let i = 0; i < 5; i++) {
      // Each run a slightly different picture, so each is a new entry.
      const variant = join(desktop.dir, `screen${i}.png`);
      execFileSync('convert', [png, '-fill', 'red', '-draw', `point ${i} 0`, `${format}:${variant}`]);
      const before = await count('image');
      const arrivals = await driver.executeScript('return window.__arrivals.length');
      const data = readFileSync(variant);
      const began = Date.now();
      copy(['-t', 'image/png'], data);
      await waitFor(async () => (await count('image')) > before, { timeout: 60000, interval: 10, what: 'the screenshot row' });
      stored.push(Date.now() - began);
      announced.push((await driver.executeScript('return window.__arrivals[arguments[0]]', arrivals)) - began);
    }
    console.log(`${label} copied -> stored: median ${median(stored)} ms of 5 (${stored.join(', ')}); announced to the page after ${median(announced)} ms`);
  }

  const texts = [];
  const textsAnnounced = [];
  for (let i = 0; i < 5; i++) {
    const text = `${i}`.repeat(1) + 'x'.repeat(20 * 1024 * 1024);
    const before = await count('text');
    const arrivals = await driver.executeScript('return window.__arrivals.length');
    const began = Date.now();
    copy([], text);
    await waitFor(async () => (await count('text')) > before, { timeout: 60000, interval: 10, what: 'the 20 MB text row' });
    texts.push(Date.now() - began);
    textsAnnounced.push((await driver.executeScript('return window.__arrivals[arguments[0]]', arrivals)) - began);
  }
  console.log(`20 MB text copied -> stored: median ${median(texts)} ms of 5 (${texts.join(', ')}); announced to the page after ${median(textsAnnounced)} ms`);

  copy(['-t', 'image/png'], readFileSync(png));
  await sleep(3000);
  const appPid = Number(execFileSync('pgrep', ['-o', '-f', `${binary} --automation`], { encoding: 'utf8' }).trim());
  const cpuBefore = cpuSeconds(appPid);
  await sleep(idleSeconds * 1000);
  console.log(`idle CPU over ${idleSeconds} s with a 3840x2160 screenshot on the clipboard: ${(cpuSeconds(appPid) - cpuBefore).toFixed(2)} s`);
} finally {
  for (const child of copies) await stopProcess(child, 500);
  await session.stop();
  await desktop.stop();
}
