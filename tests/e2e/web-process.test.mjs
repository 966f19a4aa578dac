// When the panel's web process dies, Orvane says so, loads the page again,
// and what is copied meanwhile still reaches the history. The engine is set
// for a panel at rest: the web process runs the page's script without
// compiling it (it stays smaller), and no thread of ours wakes every few
// seconds to watch the system's free memory.
import { readFileSync, readdirSync } from 'node:fs';
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { clipboardOf, startDesktop, stopProcess, waitFor } from './harness.mjs';
import { descendants, processName } from '../../bench/processes.mjs';
import { listed, startInstance } from './cli.mjs';

let desktop;
let clipboard;
let instance;

before(async () => {
  desktop = await startDesktop();
  clipboard = clipboardOf(desktop);
  instance = await startInstance(desktop);
});

after(async () => {
  await stopProcess(instance);
  await clipboard?.stop();
  await desktop?.stop();
});

function webProcesses() {
  return descendants(instance.pid).filter((pid) => processName(pid).startsWith('WebKitWebProces'));
}

async function stored(text) {
  return waitFor(async () => (await listed(desktop.env)).some(([, t]) => t === text), {
    timeout: 20000,
    interval: 250,
    what: `"${text}" to be stored`,
  });
}

test('a capture made after the web process was killed is stored', async () => {
  await clipboard.copy('before the crash');
  await stored('before the crash');

  for (const round of [1, 2]) {
    const [victim] = webProcesses();
    assert.ok(victim, 'a web process runs');
    process.kill(victim, 'SIGKILL');
    await clipboard.copy(`after crash ${round}`);
    await stored(`after crash ${round}`);
    assert.ok(!webProcesses().includes(victim));
  }
  assert.match(desktop.log(), /the panel's web process crashed; loading the page again/);
  assert.match(instance.output, /orvane: the panel's web process crashed; loading the page again/);
});

// Also the web process started again after a crash (the test above).
test("the web process runs the page's script in the interpreter only", async () => {
  const [web] = webProcesses();
  assert.ok(web, 'a web process runs');
  const environment = readFileSync(`/proc/${web}/environ`, 'utf8').split('\0');
  assert.ok(environment.includes('JSC_useJIT=0'), 'JSC_useJIT=0 in the web process environment');
});

test("no thread watches the system's free memory", async () => {
  const threads = readdirSync(`/proc/${instance.pid}/task`).map((task) => {
    try {
      return readFileSync(`/proc/${instance.pid}/task/${task}/comm`, 'utf8').trim();
    } catch {
      return '';
    }
  });
  assert.ok(threads.length > 1, 'the panel process has its threads');
  assert.ok(!threads.includes('PressureMonitor'), `threads: ${threads.join(', ')}`);
});
