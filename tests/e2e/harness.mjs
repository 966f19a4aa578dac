// Starts what an end-to-end test needs (Xvfb, a private D-Bus session,
// WebKitWebDriver and Orvane itself), each as a process we stop by its id.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { deflateSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test, before, after } from 'node:test';
import webdriver from 'selenium-webdriver';
import http from 'selenium-webdriver/http/index.js';

const here = fileURLToPath(new URL('.', import.meta.url));
export const repoRoot = resolve(here, '..', '..');
export const binary = process.env.ORVANE_BINARY ?? join(repoRoot, 'build', 'orvane');

// Rejects with "hung: <what>" when the promise has not settled in time, so a
// stuck step fails its test instead of stalling the run.
export function deadline(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`hung: ${what} (no answer in ${ms} ms)`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

// What a failed test prints, and what must still hold after any test: each
// desktop adds its debug log, each session the application's own output and
// a check that the application still answers. Registered while they run.
const failureReports = new Set();
const livenessChecks = new Set();

function printFailureReports(name) {
  for (const report of failureReports) {
    try {
      const text = report.text();
      if (text) console.error(`\n--- ${report.what} (test "${name}" failed) ---\n${text.trimEnd()}\n--- end of ${report.what} ---`);
    } catch (e) {
      console.error(`e2e: could not read ${report.what}: ${e}`);
    }
  }
}

// Fails when the application no longer answers: a test that passed while
// the application crashed behind it must not pass.
export async function checkApplicationAlive() {
  for (const check of livenessChecks) await check();
}

// A test that fails with "hung" when its body (WebDriver calls included,
// which have no deadline of their own) has not finished in time. After the
// body the application must still answer; when the test fails, the debug
// log and the application's output are printed.
// A test that ends the application on purpose passes { appMayStop: true }.
export function testWithin(name, body, ms = 45000, { appMayStop = false } = {}) {
  return test(name, async (t) => {
    try {
      await deadline(Promise.resolve().then(() => body(t)), ms, `test "${name}"`);
      if (!appMayStop) await checkApplicationAlive();
    } catch (failure) {
      printFailureReports(name);
      throw failure;
    }
  });
}

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// Polls until check() returns a truthy value; fails with "hung" otherwise,
// also when one check itself never answers (a stuck WebDriver call).
export async function waitFor(check, { timeout = 10000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await deadline(Promise.resolve().then(check), Math.max(end - Date.now(), 0) + 5000, `checking ${what}`);
      if (last) return last;
    } catch (e) {
      if (String(e.message).startsWith('hung: checking')) throw e;
      last = e;
    }
    if (Date.now() > end) throw new Error(`hung: waiting for ${what}; last: ${last}`);
    await sleep(interval);
  }
}

const running = new Set();

export function startProcess(command, args, options = {}) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  child.output = '';
  child.stdout?.on('data', (d) => (child.output += d));
  child.stderr?.on('data', (d) => (child.output += d));
  child.exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  // A daemon the process started may live on holding its output pipes (a
  // session bus's activated services do: a keyring started by the portal
  // outlives the bus). Those open pipes would keep this test file running
  // after its last test, so once the process is gone and what it wrote has
  // been read, its ends are closed here.
  child.on('exit', () => {
    setTimeout(() => {
      child.stdout?.destroy();
      child.stderr?.destroy();
    }, 500).unref();
  });
  running.add(child);
  child.exited.then(() => running.delete(child));
  return child;
}

export async function stopProcess(child, graceMs = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const result = await Promise.race([child.exited, sleep(graceMs).then(() => null)]);
  if (result === null) {
    child.kill('SIGKILL');
    await child.exited;
  }
}

process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
});

function readLine(stream, what, ms = 10000) {
  return deadline(
    new Promise((resolveLine, reject) => {
      let text = '';
      stream.on('data', (d) => {
        text += d;
        const nl = text.indexOf('\n');
        if (nl >= 0) resolveLine(text.slice(0, nl).trim());
      });
      stream.on('end', () => reject(new Error(`${what} ended before writing a line`)));
    }),
    ms,
    what,
  );
}

export async function startXvfb({ screen = '1920x1080' } = {}) {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${screen}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  child.exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  // A daemon the process started may live on holding its output pipes (a
  // session bus's activated services do: a keyring started by the portal
  // outlives the bus). Those open pipes would keep this test file running
  // after its last test, so once the process is gone and what it wrote has
  // been read, its ends are closed here.
  child.on('exit', () => {
    setTimeout(() => {
      child.stdout?.destroy();
      child.stderr?.destroy();
    }, 500).unref();
  });
  running.add(child);
  const number = await readLine(child.stdio[3], 'Xvfb');
  return { process: child, display: `:${number}` };
}

export async function startDbus() {
  const child = startProcess('dbus-daemon', ['--session', '--nofork', '--print-address=1', '--nopidfile']);
  const address = await readLine(child.stdout, 'dbus-daemon');
  return { process: child, address };
}

export function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
    server.on('error', reject);
  });
}

// A private desktop: its own X server and session bus, a fresh configuration
// directory and debug log.
// `screen`: the X screen's size in pixels; `env`: more variables for the
// processes started on this desktop (GDK_SCALE, say).
export async function startDesktop({ screen, env: extraEnv = {} } = {}) {
  const x = await startXvfb({ screen });
  const bus = await startDbus();
  const dir = mkdtempSync(join(tmpdir(), 'orvane-e2e-'));
  const env = {
    ...process.env,
    DISPLAY: x.display,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    ORVANE_CONFIG_DIR: join(dir, 'config'),
    ORVANE_DEBUG_LOG: join(dir, 'debug.log'),
    XDG_RUNTIME_DIR: dir,
    // The autostart entry goes here, never into the real user's folder.
    XDG_CONFIG_HOME: join(dir, 'xdg-config'),
    HOME: dir,
    // An X session, whatever session the suites were started from.
    XDG_SESSION_TYPE: 'x11',
    ...extraEnv,
  };
  delete env.WAYLAND_DISPLAY;
  const log = () => (existsSync(env.ORVANE_DEBUG_LOG) ? readFileSync(env.ORVANE_DEBUG_LOG, 'utf8') : '');
  const report = { what: 'ORVANE_DEBUG_LOG', text: log };
  failureReports.add(report);
  return {
    env,
    dir,
    logPath: env.ORVANE_DEBUG_LOG,
    log,
    async stop() {
      failureReports.delete(report);
      await stopProcess(bus.process);
      await stopProcess(x.process);
      // ORVANE_E2E_KEEP=1 leaves the database and the debug log for a look.
      if (process.env.ORVANE_E2E_KEEP) console.error(`e2e: kept ${dir}`);
      else rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Orvane started by WebKitWebDriver with --automation, and a session on it.
export async function startSession(desktop, { args = [] } = {}) {
  // The port is free when chosen but not held: with suites running side by
  // side another process may take it before the driver listens, and the
  // driver then exits at once ("Unable to listen"). It is started again on
  // another port rather than waited for until the deadline.
  let driverProcess;
  let executor;
  let driverStarts = 0;
  const startDriver = async () => {
    driverStarts += 1;
    const port = await freePort();
    driverProcess = startProcess('WebKitWebDriver', [`--port=${port}`], { env: desktop.env });
    executor = new http.Executor(new http.HttpClient(`http://127.0.0.1:${port}`));
  };
  await startDriver();
  const capabilities = new webdriver.Capabilities({
    'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
  });
  // createSession hands back the driver at once and makes the session in the
  // background, so the retry must wait for the session itself: a driver that
  // is not listening yet refuses the connection, and we try again.
  const driver = await waitFor(
    async () => {
      if (driverProcess.exitCode !== null && driverStarts < 3) {
        console.error(`e2e: WebKitWebDriver exited before listening (${driverProcess.output.trim()}); starting it again`);
        await startDriver();
        return null;
      }
      try {
        const candidate = webdriver.WebDriver.createSession(executor, capabilities);
        await deadline(candidate.getSession(), 30000, 'WebDriver session');
        return candidate;
      } catch (e) {
        if (String(e).includes('ECONNREFUSED')) return null;
        throw e;
      }
    },
    { timeout: 40000, what: 'WebKitWebDriver to accept a session' },
  );
  await driver.manage().setTimeouts({ script: 20000 });
  // The application is WebKitWebDriver's child and writes to its streams.
  const report = { what: "the application's output (stderr)", text: () => driverProcess.output };
  const alive = async () => {
    if (driverProcess.exitCode !== null || driverProcess.signalCode !== null) {
      throw new Error('the application died: WebKitWebDriver has exited');
    }
    try {
      await deadline(driver.executeScript('return 1'), 15000, 'the application to answer');
    } catch (e) {
      throw new Error(`the application died or stopped answering: ${e.message ?? e}`);
    }
  };
  failureReports.add(report);
  livenessChecks.add(alive);
  return {
    driver,
    // What the driver and the application it started wrote to stdout and stderr.
    output: () => driverProcess.output,
    async stop() {
      failureReports.delete(report);
      livenessChecks.delete(alive);
      try {
        await deadline(driver.quit(), 10000, 'WebDriver quit');
      } catch {
        // The application may already be gone; the driver is stopped below.
      }
      await stopProcess(driverProcess);
    },
  };
}

// Invokes a command the way the page does; answers {ok} or {error}.
export async function invoke(driver, cmd, args = {}) {
  return deadline(
    driver.executeAsyncScript(
      `const [cmd, args, done] = arguments;
       window.webkit.messageHandlers.orvane.postMessage({ cmd, args }).then(
         (value) => done({ ok: value === undefined ? null : value }),
         (error) => done({ error: String(error && error.message !== undefined ? error.message : error) }));`,
      cmd,
      args,
    ),
    25000,
    `invoke ${cmd}`,
  );
}

// ---- Helpers for the panel suites -------------------------------------

const DB = 'sqlite:orvane.db';

// Runs a query through the same SQL bridge the page uses; rows or a throw.
export async function sqlSelect(driver, query, values = []) {
  const answer = await invoke(driver, 'plugin:sql|select', { db: DB, query, values });
  if (answer.error !== undefined) throw new Error(`select failed: ${answer.error}`);
  return answer.ok;
}

export async function sqlExecute(driver, query, values = []) {
  const answer = await invoke(driver, 'plugin:sql|execute', { db: DB, query, values });
  if (answer.error !== undefined) throw new Error(`execute failed: ${answer.error}`);
  return answer.ok;
}

function runQuietly(command, args, env, ms = 5000) {
  let child;
  return deadline(
    new Promise((resolveRun, reject) => {
      child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
      const out = [];
      let err = '';
      child.stdout.on('data', (d) => out.push(d));
      child.stderr.on('data', (d) => (err += d));
      child.on('error', reject);
      child.on('exit', (code) => {
        if (code === 0) resolveRun(Buffer.concat(out));
        else reject(new Error(`${command} exited with code ${code}: ${err.trim()}`));
      });
    }),
    ms,
    `${command} ${args.join(' ')}`,
  ).catch((e) => {
    // One that did not answer in time would read on beside the next try.
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    throw e;
  });
}

// The desktop's CLIPBOARD as another application sees it. Each copy starts
// an xclip kept in the foreground (-quiet), so the pid we hold is the owner:
// it serves the selection until someone else takes it, then exits by
// itself; every one still running is killed by its pid in stop().
export function clipboardOf(desktop) {
  const owners = new Set();
  return {
    async copy(data, type = 'UTF8_STRING') {
      const child = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', type, '-i'], {
        env: desktop.env,
        stdio: ['pipe', 'ignore', 'ignore'],
      });
      child.exited = new Promise((r) => child.on('exit', r));
      owners.add(child);
      child.exited.then(() => owners.delete(child));
      child.stdin.end(data);
      // xclip takes the selection once it has read all its input; the copy
      // is made when another client reads it back. Reading megabytes back
      // (in INCR chunks) takes seconds when the machine runs other suites,
      // and xclip serves one INCR transfer at a time: a read made while the
      // application reads the same large copy is never answered. Such a read
      // is given up (and killed) and made again.
      const expected = Buffer.from(data);
      const readMs = 5000 + Math.ceil(expected.length / (1 << 20)) * 1000;
      await waitFor(async () => (await this.readBytes(type, readMs)).equals(expected), {
        timeout: 3 * readMs,
        what: 'xclip to own the clipboard',
      });
      return child;
    },
    readBytes(type = 'UTF8_STRING', ms = 5000) {
      return runQuietly('xclip', ['-selection', 'clipboard', '-t', type, '-o'], desktop.env, ms);
    },
    async read() {
      return (await this.readBytes()).toString('utf8');
    },
    async stop() {
      for (const child of [...owners]) {
        child.kill('SIGKILL');
        await child.exited;
      }
    },
  };
}

// The panel window's xwininfo text. Other windows of ours carry the same
// name (the XEmbed tray icon's, for one); the panel is the one at least
// 680 px wide.
export async function panelWindowInfo(env) {
  const ids = (await runQuietly('xdotool', ['search', '--name', '^Orvane$'], env).catch(() => ''))
    .toString().trim().split(/\s+/).filter(Boolean);
  for (const id of ids) {
    const info = (await runQuietly('xwininfo', ['-id', id], env)).toString();
    if (Number(/Width: (\d+)/.exec(info)?.[1] ?? 0) >= 680) return info;
  }
  throw new Error('no panel window');
}

// The panel window's X map state: 'IsViewable', 'IsUnMapped' or 'IsUnviewable'.
export async function panelMapState(desktop) {
  return (await panelWindowInfo(desktop.env)).match(/Map State: (\w+)/)?.[1];
}

export async function panelWindowId(desktop) {
  return (await panelWindowInfo(desktop.env)).match(/Window id: (0x[0-9a-f]+)/)[1];
}

async function invokeOrThrow(driver, cmd, args = {}) {
  const answer = await invoke(driver, cmd, args);
  if (answer.error !== undefined) throw new Error(`${cmd} failed: ${answer.error}`);
  return answer.ok;
}

// Shows the panel unless it is already shown: by default through the
// command that the desktop shortcut uses (the window keeps its size), or
// through `show` (a tray click, say). Without a WebDriver session (`driver`
// null) the X map state alone says whether it is shown.
//
// Without a window manager the X server gives the keyboard focus to the
// window under the pointer, and the panel opens under the pointer; its own
// focus request then takes the focus over with a focus-out first. The core
// ignores a focus loss within its grace period after a show, but on a busy
// machine the event can be handled later than that and the panel hides
// again at once. So a show counts once the panel has stayed up a moment,
// and a panel that hid itself is shown again (at most three times).
export async function showPanel(desktop, driver, { show = () => invokeOrThrow(driver, 'toggle_main_window') } = {}) {
  const settleMs = 250;
  const isShown = async () =>
    (await panelMapState(desktop).catch(() => undefined)) === 'IsViewable' &&
    (!driver || (await driver.executeScript('return document.visibilityState === "visible"')));
  for (let attempt = 1; attempt <= 3; attempt++) {
    if ((await panelMapState(desktop).catch(() => undefined)) !== 'IsViewable') {
      await show();
      // The panel may come and go between two looks: then try again.
      try {
        await waitFor(isShown, { timeout: 3000, what: 'the panel to be shown' });
      } catch {
        continue;
      }
    }
    await sleep(settleMs);
    if (await isShown()) return;
  }
  throw new Error('hung: the panel hid itself after each of three shows');
}

// A whole-screen picture of the X server (what a user would see).
export async function screenPicture(desktop, file) {
  await runQuietly('import', ['-window', 'root', file], desktop.env, 15000);
}

// A small opaque PNG of one colour, made here so no image tool is needed.
export function solidPng(width, height, [r, g, b]) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB, no interlace
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => [r, g, b]).flat())]);
  const pixels = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The web view's own picture (PNG bytes). WebKit answers a screenshot after
// the page's next presentation update; with frames sent through shared
// memory (no DRI3, as under Xvfb) a page at rest never makes one and the
// request hangs. So the page repaints an invisible pixel until it is taken.
export async function pagePicture(driver) {
  await driver.executeScript(`
    const dot = document.createElement('div');
    dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;opacity:0.01';
    document.body.appendChild(dot);
    const end = performance.now() + 5000;
    const tick = () => {
      dot.style.opacity = dot.style.opacity === '0.01' ? '0.02' : '0.01';
      if (performance.now() < end) requestAnimationFrame(tick);
      else dot.remove();
    };
    requestAnimationFrame(tick);`);
  const shot = await deadline(driver.takeScreenshot(), 15000, 'the web view picture');
  return Buffer.from(shot, 'base64');
}

// A stand-in desktop panel (our own StatusNotifierWatcher on the desktop's
// bus), started before Orvane so its tray item registers with it; click()
// sends what a click on the icon sends.
export async function startTrayHost(desktop) {
  const watcher = startProcess(join(repoRoot, 'build', 'sni-test-watcher'), [], {
    env: desktop.env,
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  await waitFor(() => watcher.output.includes('ready'), { what: 'the test watcher' });
  let itemName;
  return {
    async item() {
      itemName ??= (await waitFor(() => /registered (\S+)/.exec(watcher.output), {
        timeout: 20000,
        what: 'the tray item to register',
      }))[1];
      return itemName;
    },
    async click(method, x, y) {
      await runQuietly('gdbus', ['call', '--session', '--dest', await this.item(), '--object-path',
        '/StatusNotifierItem', '--method', `org.kde.StatusNotifierItem.${method}`, String(x), String(y)], desktop.env);
    },
    async stop() {
      watcher.stdin.end();
      await stopProcess(watcher);
    },
  };
}

// ---- One setup for the panel suites -----------------------------------

// Registers the hooks a panel suite needs and hands back its parts, filled
// in once the suite's before() has run: a private desktop, optionally a
// stand-in tray host (for a panel shown 1368 px wide by a tray click), the
// application under WebDriver, the desktop's clipboard, and the panel shown.
// Everything is stopped after the suite, each part by its own id. `prepare`
// runs on the new desktop before the application starts (answering false
// leaves it unstarted: `suite.started` says which); `cleanup` runs before the
// desktop stops.
//
//   const suite = panelSuite({ tray: true });
//   testWithin('...', async () => { const { driver } = suite; ... });
export function panelSuite({ tray = false, show = true, prepare = () => true, cleanup = () => {} } = {}) {
  const suite = { desktop: null, tray: null, session: null, driver: null, clipboard: null, started: false };
  before(async () => {
    suite.desktop = await startDesktop();
    if ((await prepare(suite.desktop)) === false) return;
    if (tray) suite.tray = await startTrayHost(suite.desktop);
    suite.session = await startSession(suite.desktop);
    suite.driver = suite.session.driver;
    suite.clipboard = clipboardOf(suite.desktop);
    if (show) await showPanel(suite.desktop, suite.driver);
    suite.started = true;
  });
  after(async () => {
    await suite.clipboard?.stop();
    await suite.session?.stop();
    await suite.tray?.stop();
    await cleanup(suite.desktop);
    await suite.desktop?.stop();
  });
  return suite;
}

// A text no other test has used, so each test makes its own rows and finds
// only them: "<prefix> <n>-<random>".
let uniqueCount = 0;
export function uniqueText(prefix = 'entry') {
  uniqueCount += 1;
  return `${prefix} ${uniqueCount}-${Math.random().toString(36).slice(2, 8)}`;
}
