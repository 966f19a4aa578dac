// The real xdg-desktop-portal on a test's own session bus, with the suite's
// backend (support/portal_backend.py) chosen through a .portal file whose
// UseIn matches XDG_CURRENT_DESKTOP. Sets the variables on `desktop.env`
// that make the application (started afterwards) use this portal.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot, startProcess, stopProcess, waitFor } from './harness.mjs';

const backendName = 'org.freedesktop.impl.portal.desktop.orvanetest';
const backendScript = join(repoRoot, 'tests', 'e2e', 'support', 'portal_backend.py');

export function preparePortalDesktop(desktop) {
  const dir = join(desktop.dir, 'portals');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'orvanetest.portal'), [
    '[portal]',
    `DBusName=${backendName}`,
    'Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;org.freedesktop.impl.portal.RemoteDesktop;',
    'UseIn=orvanetest',
    '',
  ].join('\n'));
  Object.assign(desktop.env, {
    XDG_DESKTOP_PORTAL_DIR: dir,
    XDG_CURRENT_DESKTOP: 'orvanetest',
    XDG_SESSION_TYPE: 'wayland',
  });
}

// The backend, then the portal in front of it. `backend.output` is the
// backend's log; `activate()` makes it send Activated for our shortcut.
function startBackend(desktop) {
  return startProcess('/usr/bin/python3', [backendScript, backendName], {
    env: desktop.env, stdio: ['pipe', 'pipe', 'pipe'],
  });
}

// The backend leaves as a desktop's service does (closing its sessions)
// once its input ends.
async function stopBackend(backend) {
  backend.stdin.end();
  await waitFor(() => backend.exitCode !== null || backend.signalCode !== null, {
    timeout: 10000, what: 'the portal backend to leave',
  }).catch(() => {});
  await stopProcess(backend);
}

export async function startPortal(desktop) {
  // The portal keeps restore tokens in the permission store: one of the
  // test's own, with its data under the test's HOME.
  const store = startProcess('/usr/libexec/xdg-permission-store', ['--replace'], { env: desktop.env });
  const backend = startBackend(desktop);
  await waitFor(() => backend.output.includes('ready'), { timeout: 15000, what: 'the portal backend' });
  const portal = startProcess('/usr/libexec/xdg-desktop-portal', ['--verbose', '--replace'], { env: desktop.env });
  await waitFor(() => portal.output.includes('org.freedesktop.portal.Desktop acquired'), {
    timeout: 15000, what: 'xdg-desktop-portal to take its name',
  });
  const handle = {
    backend,
    portal,
    store,
    activate(id = 'toggle') {
      handle.backend.stdin.write(`activate ${id}\n`);
    },
    // Only the backend, the desktop's own service, restarts.
    async restartBackend() {
      await stopBackend(handle.backend);
      handle.backend = startBackend(desktop);
      await waitFor(() => handle.backend.output.includes('ready'), { timeout: 15000, what: 'the new portal backend' });
    },
    async stop() {
      await stopProcess(portal);
      await stopBackend(handle.backend);
      await stopProcess(store);
    },
  };
  return handle;
}
