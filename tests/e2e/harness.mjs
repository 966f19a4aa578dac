// Starts what an end-to-end test needs (Xvfb, a private D-Bus session,
// WebKitWebDriver and Orvane itself), each as a process we stop by its id.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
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

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// Polls until check() returns a truthy value; fails with "hung" otherwise.
export async function waitFor(check, { timeout = 10000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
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

export async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  child.exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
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
export async function startDesktop() {
  const x = await startXvfb();
  const bus = await startDbus();
  const dir = mkdtempSync(join(tmpdir(), 'orvane-e2e-'));
  const env = {
    ...process.env,
    DISPLAY: x.display,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    ORVANE_CONFIG_DIR: join(dir, 'config'),
    ORVANE_DEBUG_LOG: join(dir, 'debug.log'),
    XDG_RUNTIME_DIR: dir,
    HOME: dir,
  };
  delete env.WAYLAND_DISPLAY;
  return {
    env,
    dir,
    logPath: env.ORVANE_DEBUG_LOG,
    log() {
      return existsSync(env.ORVANE_DEBUG_LOG) ? readFileSync(env.ORVANE_DEBUG_LOG, 'utf8') : '';
    },
    async stop() {
      await stopProcess(bus.process);
      await stopProcess(x.process);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Orvane started by WebKitWebDriver with --automation, and a session on it.
export async function startSession(desktop, { args = [] } = {}) {
  const port = await freePort();
  const driverProcess = startProcess('WebKitWebDriver', [`--port=${port}`], { env: desktop.env });
  const url = `http://127.0.0.1:${port}`;
  const client = new http.HttpClient(url);
  const executor = new http.Executor(client);
  const capabilities = new webdriver.Capabilities({
    'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
  });
  const driver = await waitFor(
    async () => {
      try {
        return await deadline(webdriver.WebDriver.createSession(executor, capabilities), 30000, 'WebDriver session');
      } catch (e) {
        if (String(e).includes('ECONNREFUSED')) return null;
        throw e;
      }
    },
    { timeout: 40000, what: 'WebKitWebDriver to accept a session' },
  );
  await driver.manage().setTimeouts({ script: 20000 });
  return {
    driver,
    async stop() {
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
