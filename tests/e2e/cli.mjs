// Running `orvane` subcommands and a plain running instance, for the suites
// of the command line and of the single instance.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { binary, deadline, repoRoot, startProcess, waitFor } from './harness.mjs';

// Runs `orvane ARGS` to its end; answers { code, stdout (Buffer), stderr,
// ms }. Fails with "hung" when it has not ended in `ms`.
export function runCli(env, args, { input, ms = 15000 } = {}) {
  const started = Date.now();
  const child = spawn(binary, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const out = [];
  let err = '';
  child.stdout.on('data', (d) => out.push(d));
  child.stderr.on('data', (d) => (err += d));
  child.stdin.on('error', () => {});
  child.stdin.end(input ?? '');
  const ended = new Promise((resolveRun, reject) => {
    child.on('error', reject);
    child.on('close', (code, signal) =>
      resolveRun({ code, signal, stdout: Buffer.concat(out), stderr: err, ms: Date.now() - started }));
  });
  return deadline(ended, ms, `orvane ${args.join(' ')}`).catch((e) => {
    child.kill('SIGKILL');
    throw e;
  });
}

// The rows of `orvane list` as [id, text] pairs.
export async function listed(env, args = []) {
  const run = await runCli(env, ['list', ...args]);
  if (run.code !== 0) throw new Error(`orvane list exited with ${run.code}: ${run.stderr}`);
  return run.stdout.toString('utf8').split('\n').filter(Boolean).map((line) => {
    const tab = line.indexOf('\t');
    return [Number(line.slice(0, tab)), line.slice(tab + 1)];
  });
}

// Whether the running instance's main loop answers on the desktop's bus.
export async function instanceAnswers(env) {
  return new Promise((resolveAnswer) => {
    const child = spawn('gdbus', ['call', '--session', '--dest', 'app.orvane.Orvane', '--object-path',
      '/app/orvane/Orvane/Instance', '--method', 'app.orvane.Orvane.Instance.Ping', '--timeout', '2'],
    { env, stdio: 'ignore' });
    child.on('exit', (code) => resolveAnswer(code === 0));
    child.on('error', () => resolveAnswer(false));
  });
}

// Orvane started as a user starts it (no WebDriver), once it answers.
export async function startInstance(desktop) {
  const child = startProcess(binary, [], { env: desktop.env });
  await waitFor(() => instanceAnswers(desktop.env), { timeout: 30000, interval: 200, what: 'Orvane to answer on the bus' });
  return child;
}

// A process that holds Orvane's bus name and answers nothing.
export async function startNameHolder(desktop) {
  const child = startProcess(join(repoRoot, 'build', 'tests', 'bus_name_holder'), ['app.orvane.Orvane'], {
    env: desktop.env,
  });
  await waitFor(() => child.output.includes('ready'), { what: 'the name holder' });
  return child;
}
