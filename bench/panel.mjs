// The panel with a long history: how fast it paints and searches, what stays
// in the document while scrolling, and what the history costs in memory.
//   node bench/panel.mjs [runs]          (runs: timings per figure, default 15)
// MEMORY_RUNS (default 3): starts per memory figure; 0 leaves memory out.
// PANEL_DB=<file>: the history database is kept in that file and reused by
// later runs (making it takes a minute).
//
// The database holds 5000 entries: 4950 texts and 50 screenshots of
// 3840x2160 (content: base64 of a ~4 MB PNG; preview: base64 of an 80x45
// thumbnail). The screenshots sit among the newest 150 entries, so the
// history view's listing (the newest 200) holds all of them: the case in
// which a user who takes many screenshots opens the panel. Five old text
// entries are pinned, so they head the listing.
//
// Every time is taken inside the page with performance.now():
// - "painted" is the end of the first frame after the rows are in the
//   document: a MutationObserver notes when the expected rows are there
//   (commit), the next requestAnimationFrame callback starts the frame that
//   shows them, and a task posted from that callback runs once the frame
//   has been rendered (painted);
// - panel shown: from the page posting toggle_main_window to painted, the
//   listing already loaded (a show never reloads it);
// - history tab mounted: from a click on the History tab (coming from
//   Snippets) to painted: the view mounts and loads the newest 200 rows;
// - keystroke: WebDriver types a word into the search field (the previous
//   word selected, so the list goes from one filtered list to another);
//   from the last key's input event + 150 ms (the debounce) to painted,
//   split into: debounce fired -> query sent, query answered, answer ->
//   rows committed, committed -> frame began, frame rendered;
// - clearing keystroke: Backspace on the selected search text, back to the
//   full listing, measured the same way;
// - frame floor: from a moment unrelated to the display refresh to the end
//   of the next frame with nothing changed, the part of every "painted"
//   figure that no page code can save; and the SQL bridge's round trip for
//   a trivial query, the part of every query figure that is not SQLite's;
// - memory: PSS and anonymous memory (smaps_rollup) summed over orvane and all its
//   descendants (the WebKit web and network processes), the page loaded,
//   the panel shown, then hidden again and settled 5 s; with the 5000
//   entries and with an empty history.
//
// ORVANE_BINARY=<file> measures another build of the application.
import { childrenByParent, descendants, processName } from './processes.mjs';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { binary, deadline, startDesktop, startSession, invoke, waitFor, sleep } from '../tests/e2e/harness.mjs';

// The WebDriver client is installed with the end-to-end tests.
const { Key } = createRequire(new URL('../tests/e2e/package.json', import.meta.url))('selenium-webdriver');

const runs = Number(process.argv[2] ?? 15);
const memoryRuns = Number(process.env.MEMORY_RUNS ?? 3);
const TEXT_ENTRIES = 4950;
const SCREENSHOTS = 50;
const PINNED = 5;
const OVERSCAN = 8;
const WORDS = ['alpha', 'bravo', 'charlie', 'delta', 'echo', 'foxtrot', 'golf', 'hotel', 'india', 'juliet',
  'kilo', 'lima', 'mike', 'november', 'oscar', 'papa', 'quebec', 'romeo', 'sierra', 'tango'];

const progress = (text) => process.stderr.write(`[panel] ${text}\n`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (values, digits = 1) => `median ${median(values).toFixed(digits)} (min ${Math.min(...values).toFixed(digits)}, max ${Math.max(...values).toFixed(digits)}, n=${values.length})`;

// ---------------------------------------------------------------- processes

// PSS, and the anonymous memory alone. PSS shares out each library page
// among every process that maps it, so it moves by tens of MiB when other
// WebKit processes start or stop elsewhere on the machine (so does the
// private part, USS: a library page is private only while no one else maps
// it). Anonymous memory (heaps, JavaScript, decoded images) is the
// application's own whatever else runs.
function memoryKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
    return { pss: field('Pss'), anon: field('Anonymous') };
  } catch {
    return { pss: 0, anon: 0 };
  }
}

// WebKitWebDriver, started by this process, starts the application: the
// launcher, which replaces itself with the panel program beside it (in the
// build folder) or in ../libexec/orvane (installed), so the running
// process is the panel program, not the binary we named.
const application = realpathSync(binary);
const panelPrograms = [join(dirname(application), 'orvane-panel'), join(dirname(application), '..', 'libexec', 'orvane', 'orvane-panel')]
  .filter((file) => existsSync(file)).map((file) => realpathSync(file));
const isApplication = (pid) => {
  try {
    const exe = readlinkSync(`/proc/${pid}/exe`);
    return exe === application || panelPrograms.includes(exe);
  } catch {
    return false;
  }
};

function orvanePid(children = childrenByParent()) {
  return descendants(process.pid, children).find(isApplication);
}

function pssOfApplication() {
  const children = childrenByParent();
  const app = orvanePid(children);
  if (!app) throw new Error('orvane is not running');
  const parts = descendants(app, children).map((pid) => [processName(pid), memoryKiB(pid)]).filter(([, m]) => m.pss > 0);
  const sum = (key) => parts.reduce((total, [, m]) => total + m[key], 0) / 1024;
  return { total: sum('pss'), anon: sum('anon'), parts };
}

// ------------------------------------------------------------------ history

function localTime(ms) {
  const d = new Date(ms);
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

function makeScreenshot(dir) {
  const png = join(dir, 'screenshot.png');
  const thumb = join(dir, 'thumb.png');
  // Smooth areas, a flat window and text: compresses like a real screen.
  execFileSync('convert', ['-size', '480x270', 'plasma:fractal', '-seed', '7', '-resize', '3840x2160!', '-depth', '8',
    '-fill', 'white', '-draw', 'rectangle 200,200 1900,1300', '-fill', 'black', '-pointsize', '36',
    '-draw', "text 260,300 'Orvane benchmark screenshot'", `PNG24:${png}`]);
  execFileSync('convert', [png, '-resize', '80x80', `PNG24:${thumb}`]);
  return { content: readFileSync(png).toString('base64'), preview: readFileSync(thumb).toString('base64') };
}

// A small deterministic generator, so every run lists the same history.
function generator(seed) {
  let s = seed;
  return () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 2147483648;
  };
}

function fillHistory(dbPath, shot) {
  const random = generator(42);
  const total = TEXT_ENTRIES + SCREENSHOTS;
  const now = Date.now();
  const sql = ['BEGIN;', `CREATE TEMP TABLE shot(content TEXT, preview TEXT);`,
    `INSERT INTO shot VALUES ('${shot.content}', '${shot.preview}');`];
  const hash = (text) => createHash('sha256').update(text).digest('hex');
  // Oldest first, so ids grow with time as they do in use; rank 0 is newest.
  for (let rank = total - 1; rank >= 0; rank--) {
    const createdAt = localTime(now - (rank + 1) * 60_000);
    const screenshot = rank % 3 === 1 && rank < 3 * SCREENSHOTS;
    if (screenshot) {
      sql.push(`INSERT INTO clipboard_history (content, content_type, preview, content_hash, created_at) ` +
        `SELECT content, 'image', preview, '${hash(`screenshot ${rank}`)}', '${createdAt}' FROM shot;`);
      continue;
    }
    const words = [0, 1, 2].map(() => WORDS[Math.floor(random() * WORDS.length)]);
    const filler = 'lorem ipsum dolor sit amet '.repeat(1 + Math.floor(random() * 24));
    const content = `${words.join(' ')} note ${rank}: ${filler}`;
    const preview = [...content].length > 200 ? [...content].slice(0, 200).join('') : null;
    const pinned = rank >= total - PINNED ? 1 : 0;
    sql.push(`INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at) VALUES ` +
      `('${content}', 'text', ${preview === null ? 'NULL' : `'${preview}'`}, '${hash(content)}', ${pinned}, '${createdAt}');`);
  }
  // So that a capture during the run does not trim the history back to 500.
  sql.push("UPDATE settings SET value = '5000' WHERE key = 'history_limit';", 'COMMIT;');
  const script = join(tmpdir(), `orvane-panel-fill-${process.pid}.sql`);
  writeFileSync(script, sql.join('\n'));
  try {
    execFileSync('sqlite3', [dbPath, `.read ${script}`]);
  } finally {
    rmSync(script, { force: true });
  }
  const counts = execFileSync('sqlite3', [dbPath, 'SELECT content_type, COUNT(*), SUM(LENGTH(content)) FROM clipboard_history GROUP BY 1'], { encoding: 'utf8' });
  return counts.trim().replace(/\n/g, '; ');
}

// ------------------------------------------------------------- in the page

// Installed once per page: notes the search field's input events and the
// history listing's database queries (sent, answered, first labels).
const INSTRUMENT = `
  if (window.__bench) return;
  const b = (window.__bench = { lastInput: 0, selects: [], result: null });
  document.addEventListener('input', (e) => {
    if (e.target.matches && e.target.matches('input.search-field')) b.lastInput = performance.now();
  }, true);
  const handler = window.webkit.messageHandlers.orvane;
  const post = handler.postMessage.bind(handler);
  // What a row shows: during a search, the part of the text around the
  // first match (the excerpt); an image, "Image" and its size after it.
  const label = (row) => {
    if (row.content_type === 'image') return 'Image';
    try {
      if (row.match_excerpt) return JSON.parse(row.match_excerpt).text;
    } catch {}
    return row.preview || row.content;
  };
  handler.postMessage = (message) => {
    const sent = performance.now();
    const answer = post(message);
    const query = message.args && message.args.query;
    if (message.cmd === 'plugin:sql|select' && /FROM clipboard_history (WHERE content_type|ORDER BY)/.test(query || '')) {
      const record = { pattern: message.args.values.length === 3 ? message.args.values[0] : '', sent };
      b.selects.push(record);
      answer.then((rows) => {
        record.answered = performance.now();
        record.count = rows.length;
        record.labels = rows.slice(0, 6).map(label);
        // The page may show the rows it kept before this answer came, and an
        // answer with the same rows changes nothing in the document: a watch
        // waiting for it looks again now.
        b.recheck?.();
      }, () => undefined);
    }
    return answer;
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') b.visibleAt = performance.now();
  });
  b.rowLabels = () => [...document.querySelectorAll('[data-hover-item="true"]')].map((row) => row.textContent);
  // Starts watching; b.outcome settles with {commit, frame, painted,
  // nextTask} or {error}.
  b.watch = (check, ms) => {
    let settle;
    b.outcome = new Promise((resolve) => (settle = resolve));
    let done = false;
    const timer = setTimeout(() => {
      observer.disconnect();
      done = true;
      b.recheck = null;
      settle({ error: 'hung: rows never appeared' });
    }, ms);
    const onChange = () => {
      if (done || !check()) return;
      done = true;
      b.recheck = null;
      observer.disconnect();
      const commit = performance.now();
      let nextTask = null;
      setTimeout(() => (nextTask = performance.now()), 0);
      requestAnimationFrame(() => {
        const frame = performance.now();
        setTimeout(() => {
          clearTimeout(timer);
          settle({ commit, frame, painted: performance.now(), nextTask });
        }, 0);
      });
    };
    const observer = new MutationObserver(onChange);
    b.recheck = onChange;
    observer.observe(document.getElementById('root'), { childList: true, subtree: true, characterData: true, attributes: true });
    // Showing the window changes no element, only the document's visibility.
    document.addEventListener('visibilitychange', onChange, { once: true });
    onChange();
  };
  // The rows shown match the answer of the latest listing query for the
  // pattern: the list the user asked for is in the document.
  b.listed = (pattern) => {
    const record = [...b.selects].reverse().find((s) => s.pattern === pattern);
    if (!record || record.answered === undefined) return false;
    const shown = b.rowLabels();
    if (shown.length === 0) return record.count === 0;
    return record.labels.every((text, i) => i >= shown.length || shown[i] === text || (text === 'Image' && shown[i].startsWith(text)));
  };
`;

// Waits in the page rather than polling it: a script run by WebDriver while
// the page works would be measured along with it.
async function pageResult(driver, what, timeout = 60000) {
  const result = await deadline(driver.executeAsyncScript('window.__bench.outcome.then(arguments[0]);'), timeout, what);
  if (result.error) {
    const seen = await driver.executeScript(
      'const b = window.__bench; return { field: document.querySelector("input.search-field")?.value, selects: b.selects.map(({ labels, ...s }) => ({ ...s, labels: (labels || []).slice(0, 3) })), rows: b.rowLabels().slice(0, 3) };',
    );
    throw new Error(`${what}: ${result.error}; page: ${JSON.stringify(seen)}`);
  }
  return result;
}

async function visible(driver) {
  return driver.executeScript('return document.visibilityState === "visible"');
}

async function hidePanel(driver) {
  await invoke(driver, 'hide_window', {});
  await waitFor(async () => !(await visible(driver)), { what: 'the panel to hide' });
}

// Shows the panel from inside the page and times it to the painted list.
async function timeShow(driver) {
  await driver.executeScript(`
    const b = window.__bench;
    b.began = performance.now();
    window.webkit.messageHandlers.orvane.postMessage({ cmd: 'toggle_main_window', args: {} }).then(() => (b.answered = performance.now()));
    b.watch(() => document.visibilityState === 'visible' && document.querySelector('[data-hover-item="true"]') !== null, 20000);`);
  const r = await pageResult(driver, 'the shown panel to paint its list');
  const { began, answered, visibleAt } = await driver.executeScript('const b = window.__bench; return { began: b.began, answered: b.answered, visibleAt: b.visibleAt };');
  return { total: r.painted - began, answered: answered - began, visible: visibleAt - began, frame: r.frame - began };
}

async function timeHistoryMount(driver) {
  await driver.executeScript(`document.querySelectorAll('[role="tab"]')[1].click();`);
  await waitFor(async () => (await driver.executeScript('return document.querySelector("[data-hover-item]") === null')), { what: 'the snippets tab' });
  await driver.executeScript(`
    const b = window.__bench;
    b.selects = [];
    b.began = performance.now();
    document.querySelectorAll('[role="tab"]')[0].click();
    b.watch(() => b.listed(''), 60000);`);
  const r = await pageResult(driver, 'the history tab to paint its list', 70000);
  const { began, select } = await driver.executeScript('const b = window.__bench; return { began: b.began, select: b.selects.find((s) => s.pattern === "") };');
  return { total: r.painted - began, query: select.answered - select.sent, render: r.painted - select.answered };
}

// Replaces the search text by typing, and times the settled search to the
// painted list.
async function timeKeystroke(driver, field, keys, pattern) {
  await driver.executeScript(`
    const b = window.__bench;
    b.selects = [];
    b.watch(() => b.listed(arguments[0]), 60000);`, pattern);
  // Selecting all makes no input event; WebDriver needs it in a call of its
  // own (a chord followed by text in one call types nothing here).
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await field.sendKeys(keys);
  const r = await pageResult(driver, `the list for ${JSON.stringify(pattern)}`, 70000);
  const { lastInput, select } = await driver.executeScript(
    'const b = window.__bench; return { lastInput: b.lastInput, select: [...b.selects].reverse().find((s) => s.pattern === arguments[0]) };',
    pattern,
  );
  const fired = lastInput + 150;
  return {
    total: r.painted - fired,
    toQuery: select.sent - fired,
    query: select.answered - select.sent,
    toCommit: r.commit - select.answered,
    toFrame: r.frame - r.commit,
    toNextTask: r.nextTask - r.commit,
    toPaint: r.painted - r.frame,
    rows: select.count,
  };
}

async function scrollCensus(driver) {
  return driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const scroller = document.querySelector('.virtual-scroll');
    const frames = (n) => new Promise((r) => { const f = () => (--n <= 0 ? r() : requestAnimationFrame(f)); requestAnimationFrame(f); });
    const out = [];
    (async () => {
      const max = scroller.scrollHeight - scroller.clientHeight;
      for (const at of [0, 0.25, 0.5, 0.75, 1]) {
        scroller.scrollTop = Math.round(max * at);
        await frames(3);
        const view = scroller.getBoundingClientRect();
        const rows = [...document.querySelectorAll('[data-hover-item="true"]')];
        const inView = rows.filter((r) => { const b = r.getBoundingClientRect(); return b.bottom > view.top && b.top < view.bottom; });
        out.push({ at, scrollTop: scroller.scrollTop, rows: rows.length, inView: inView.length });
      }
      scroller.scrollTop = 0;
      await frames(2);
      done({ census: out, viewport: scroller.clientHeight, block: scroller.scrollHeight });
    })();`);
}

// The floor under every "painted" figure: from a moment unrelated to the
// display refresh to the end of the next frame, nothing changed.
async function frameFloor(driver, samples) {
  return driver.executeAsyncScript(`
    const [samples, done] = arguments;
    const times = [];
    const one = () => {
      if (times.length === samples) return done(times);
      setTimeout(() => {
        const began = performance.now();
        requestAnimationFrame(() => setTimeout(() => {
          times.push(performance.now() - began);
          one();
        }, 0));
      }, 5 + Math.random() * 30);
    };
    one();`, samples);
}

// What one trip through the SQL bridge costs the page, the query aside.
async function bridgeRoundTrip(driver, samples) {
  return driver.executeAsyncScript(`
    const [samples, done] = arguments;
    const handler = window.webkit.messageHandlers.orvane;
    (async () => {
      const times = [];
      for (let i = 0; i < samples; i++) {
        const began = performance.now();
        await handler.postMessage({ cmd: 'plugin:sql|select', args: { db: 'sqlite:orvane.db', query: 'SELECT 1 AS one', values: [] } });
        times.push(performance.now() - began);
      }
      done(times);
    })();`, samples);
}

async function startPanel(desktop) {
  const session = await startSession(desktop);
  const { driver } = session;
  await driver.manage().setTimeouts({ script: 60000 });
  await waitFor(async () => (await driver.executeScript('return document.readyState')) === 'complete', { what: 'the page' });
  await driver.executeScript(INSTRUMENT);
  return session;
}

async function waitForListing(driver, empty) {
  const check = empty
    ? 'return document.body.textContent.includes("Copy something to get started")'
    : 'return document.querySelector("[data-hover-item=\\"true\\"]") !== null';
  await waitFor(() => driver.executeScript(check), { timeout: 120000, interval: 50, what: 'the history listing' });
}

// The page loaded, shown once, hidden again, settled.
async function settledMemory(desktop, empty) {
  progress(`memory, ${empty ? 'empty history' : '5000 entries'}: starting`);
  const session = await startPanel(desktop);
  try {
    await waitForListing(session.driver, empty);
    progress('listing loaded');
    await invoke(session.driver, 'toggle_main_window', {});
    await waitFor(() => visible(session.driver), { what: 'the panel to show' });
    await sleep(1000);
    const shown = pssOfApplication();
    await hidePanel(session.driver);
    await sleep(5000);
    return { shown, hidden: pssOfApplication() };
  } finally {
    await session.stop();
    await waitFor(() => orvanePid() === undefined, { timeout: 15000, what: 'orvane to exit' });
  }
}

function memoryFigures(label, samples) {
  const figures = {};
  for (const state of ['shown', 'hidden']) {
    const pss = samples.map((s) => s[state].total);
    const anon = samples.map((s) => s[state].anon);
    const when = state === 'shown' ? 'panel shown' : 'hidden after a show, 5 s';
    console.log(`memory ${label}, ${when}: PSS ${fmt(pss)} MiB; anonymous ${fmt(anon)} MiB`);
    figures[state] = { pss: median(pss), anon: median(anon) };
  }
  const parts = samples[0].hidden.parts.map(([n, m]) => `${n}=${(m.pss / 1024).toFixed(1)}/${(m.anon / 1024).toFixed(1)}`).join(' ');
  console.log(`  by process, PSS/anonymous (hidden, first run, MiB): ${parts}`);
  return figures;
}

// --------------------------------------------------------------------- main

// Other work on the machine shows in every figure: say how much there was.
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
console.log(`${application}; load average at start: ${load()} (${cpus().length} CPUs)`);
const work = mkdtempSync(join(tmpdir(), 'orvane-panel-bench-'));
const desktop = await startDesktop();
try {
  // The first start creates the database; it then stays empty for the
  // baseline.
  const empty = [];
  for (let i = 0; i < Math.max(1, memoryRuns); i++) empty.push(await settledMemory(desktop, true));
  const dbPath = join(desktop.env.ORVANE_CONFIG_DIR, 'orvane.db');
  if (!existsSync(dbPath)) throw new Error('the page did not create the database');
  const emptyMem = memoryRuns > 0 ? memoryFigures('with an empty history', empty) : null;

  const kept = process.env.PANEL_DB;
  if (kept && existsSync(kept)) {
    for (const suffix of ['-wal', '-shm']) rmSync(dbPath + suffix, { force: true });
    copyFileSync(kept, dbPath);
    console.log(`history: taken from ${kept}`);
  } else {
    progress('making a 3840x2160 screenshot');
    const shot = makeScreenshot(work);
    console.log(`screenshot: ${(shot.content.length / 1e6).toFixed(2)} MB of base64 content, ${shot.preview.length} bytes of base64 thumbnail`);
    console.log(`history: ${fillHistory(dbPath, shot)} (type, rows, characters of content)`);
    if (kept) copyFileSync(dbPath, kept);
  }
  if (memoryRuns > 0) {
    const loaded = [];
    for (let i = 0; i < memoryRuns; i++) loaded.push(await settledMemory(desktop, false));
    const loadedMem = memoryFigures('with 5000 entries (50 screenshots listed)', loaded);
    const cost = (state, key) => (loadedMem[state][key] - emptyMem[state][key]).toFixed(1);
    console.log(`the listing costs (5000 entries - empty history): shown PSS ${cost('shown', 'pss')} / anonymous ${cost('shown', 'anon')} MiB; ` +
      `hidden PSS ${cost('hidden', 'pss')} / anonymous ${cost('hidden', 'anon')} MiB`);
  }

  const session = await startPanel(desktop);
  const { driver } = session;
  try {
    await waitForListing(driver, false);

    const shows = [];
    for (let i = 0; i < runs; i++) {
      shows.push(await timeShow(driver));
      await sleep(200);
      await hidePanel(driver);
      await sleep(200);
    }
    const showPart = (name) => median(shows.map((x) => x[name])).toFixed(1);
    console.log(`panel shown -> list painted: ${fmt(shows.map((x) => x.total))} ms ` +
      `(command answered at ${showPart('answered')}, page visible at ${showPart('visible')}, frame began at ${showPart('frame')})`);

    await invoke(driver, 'toggle_main_window', {});
    await waitFor(() => visible(driver), { what: 'the panel to show' });
    await sleep(500);

    console.log(`frame floor (any moment -> next frame rendered, panel shown, nothing changed): ${fmt(await frameFloor(driver, runs))} ms`);

    console.log(`SQL bridge round trip (SELECT 1 from the page): ${fmt(await bridgeRoundTrip(driver, runs))} ms`);

    const census = await scrollCensus(driver);
    console.log(`scrolling (viewport ${census.viewport} px, list block ${census.block} px): ` +
      census.census.map((c) => `at ${c.at * 100}%: ${c.rows} rows in the document, ${c.inView} in view, ${c.rows - c.inView} overscan`).join('; ') +
      ` (${OVERSCAN} allowed each side)`);

    const mounts = [];
    for (let i = 0; i < Math.min(runs, 5); i++) mounts.push(await timeHistoryMount(driver));
    console.log(`History tab mounted -> list painted (loads 200 rows): ${fmt(mounts.map((m) => m.total))} ms; ` +
      `query answered in ${median(mounts.map((m) => m.query)).toFixed(1)} ms, then ${median(mounts.map((m) => m.render)).toFixed(1)} ms to paint`);

    const field = await driver.findElement({ css: 'input.search-field' });
    await field.click();
    const keys = [];
    for (let i = 0; i < runs; i++) {
      const word = WORDS[(i * 7) % WORDS.length];
      keys.push(await timeKeystroke(driver, field, word, word));
      await sleep(100);
    }
    const part = (name) => median(keys.map((k) => k[name])).toFixed(1);
    console.log(`keystroke -> filtered list painted, from the debounce firing: ${fmt(keys.map((k) => k.total))} ms ` +
      `(${median(keys.map((k) => k.rows))} rows; to query sent ${part('toQuery')}, query ${part('query')}, to rows committed ${part('toCommit')}, to frame ${part('toFrame')} (next task after ${part('toNextTask')}), frame ${part('toPaint')})`);

    const clears = [];
    for (let i = 0; i < Math.min(runs, 5); i++) {
      const word = WORDS[i];
      await timeKeystroke(driver, field, word, word);
      clears.push(await timeKeystroke(driver, field, Key.BACK_SPACE, ''));
    }
    const clearPart = (name) => median(clears.map((k) => k[name])).toFixed(1);
    console.log(`clearing keystroke -> full list painted, from the debounce firing: ${fmt(clears.map((k) => k.total))} ms ` +
      `(to query sent ${clearPart('toQuery')}, query ${clearPart('query')}, to rows committed ${clearPart('toCommit')}, to frame ${clearPart('toFrame')}, frame ${clearPart('toPaint')})`);
  } finally {
    await session.stop();
  }
} finally {
  await desktop.stop();
  rmSync(work, { recursive: true, force: true });
  console.log(`load average at the end: ${load()}`);
}
