// A second start, or `orvane --toggle`, never hangs on an instance that
// does not answer: it gives up within a few seconds and says which process
// holds the name.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, stopProcess } from './harness.mjs';
import { runCli, startInstance, startNameHolder } from './cli.mjs';

let desktop;

before(async () => {
  desktop = await startDesktop();
});

after(async () => {
  await desktop?.stop();
});

// The deadline is 2 s; the rest is a loaded machine starting a process.
const kPromptMs = 6000;

test('a stopped instance is named, not waited for', async () => {
  const instance = await startInstance(desktop);
  try {
    const running = await runCli(desktop.env, []);
    assert.equal(running.code, 0);
    assert.match(running.stdout.toString(), /Orvane is already running/);

    process.kill(instance.pid, 'SIGSTOP');
    for (const args of [[], ['--toggle'], ['toggle']]) {
      const run = await runCli(desktop.env, args, { ms: 20000 });
      assert.ok(run.ms < kPromptMs, `orvane ${args.join(' ')} took ${run.ms} ms`);
      assert.notEqual(run.code, 0);
      assert.equal(run.stderr.trim(), `orvane: Orvane is running (pid ${instance.pid}) but not answering`);
    }
    // Reading the history needs no instance at all.
    assert.equal((await runCli(desktop.env, ['list'])).code, 0);
  } finally {
    process.kill(instance.pid, 'SIGCONT');
    await stopProcess(instance);
  }
});

test('another program on the bus name is named, with no raw D-Bus error', async () => {
  const holder = await startNameHolder(desktop);
  try {
    for (const args of [[], ['--toggle']]) {
      const run = await runCli(desktop.env, args, { ms: 20000 });
      assert.ok(run.ms < kPromptMs, `orvane ${args.join(' ')} took ${run.ms} ms`);
      assert.equal(run.code, 1);
      assert.match(run.stderr, new RegExp(`another program \\(pid ${holder.pid}, bus_name_holder\\) holds Orvane's bus name`));
      assert.doesNotMatch(run.stderr, /GDBus\.Error|org\.freedesktop/);
    }
  } finally {
    await stopProcess(holder);
  }
});
