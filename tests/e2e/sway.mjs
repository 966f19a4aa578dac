// A private headless sway for the Wayland suites and benchmarks: the real
// data-control protocol with no screen.
import { execFileSync } from 'node:child_process';
import { chmodSync, chownSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startProcess, waitFor } from './harness.mjs';

// sway refuses to run as root: under root it runs as nobody, in a runtime
// folder of its own.
export async function startSway(dir) {
  const home = join(dir, 'sway');
  const runtime = join(home, 'run');
  mkdirSync(runtime, { recursive: true });
  chmodSync(dir, 0o755);
  chmodSync(home, 0o755);
  writeFileSync(join(home, 'config'), 'xwayland disable\n', { mode: 0o644 });
  const env = {
    HOME: home, XDG_RUNTIME_DIR: runtime, PATH: '/usr/bin:/bin',
    WLR_BACKENDS: 'headless', WLR_LIBINPUT_NO_DEVICES: '1', WLR_RENDERER: 'pixman',
  };
  let command = 'sway';
  let args = ['-c', join(home, 'config')];
  if (process.getuid() === 0) {
    const uid = Number(execFileSync('id', ['-u', 'nobody']));
    const gid = Number(execFileSync('id', ['-g', 'nobody']));
    chownSync(runtime, uid, gid);
    chmodSync(runtime, 0o700);
    command = 'setpriv';
    args = [`--reuid=${uid}`, `--regid=${gid}`, '--clear-groups', 'sway', ...args];
  }
  const child = startProcess(command, args, { env });
  const socket = await waitFor(
    () => readdirSync(runtime).find((name) => /^wayland-\d+$/.test(name)),
    { timeout: 15000, what: 'sway to make its socket' },
  );
  return { process: child, socket: join(runtime, socket) };
}

