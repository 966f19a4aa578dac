// The shortcut on a Wayland desktop whose portal offers GlobalShortcuts: the
// real xdg-desktop-portal with the suite's backend. The application binds
// "Show or hide Orvane" with LOGO+v, shows the trigger the desktop reports,
// toggles the panel on the portal's Activated signal, and binds again when
// the portal comes back after a restart.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { invoke, panelMapState, startDesktop, startSession, testWithin, waitFor } from './harness.mjs';
import { preparePortalDesktop, startPortal } from './portal.mjs';

let desktop;
let portal;
let session;

const bindLines = (output) => output.split('\n').filter((line) => line.startsWith('BindShortcuts '));

before(async () => {
  desktop = await startDesktop();
  preparePortalDesktop(desktop);
  portal = await startPortal(desktop);
  session = await startSession(desktop);
});

after(async () => {
  await session?.stop();
  await portal?.stop();
  await desktop?.stop();
});

testWithin('the shortcut is bound through the portal with LOGO+v', async () => {
  const line = await waitFor(() => bindLines(portal.backend.output)[0], { what: 'a BindShortcuts call' });
  assert.match(line, / toggle LOGO\+v$/);
  assert.match(desktop.log(), /desktop keys: Wayland session/);
});

testWithin("the Shortcut row's state names the trigger the desktop reports", async () => {
  const state = await waitFor(async () => {
    const answer = await invoke(session.driver, 'plugin:global-shortcut|is_registered');
    return answer.ok?.desktop_trigger ? answer.ok : null;
  }, { what: 'the desktop trigger in the shortcut state' });
  assert.deepEqual(state, { shortcut: 'Super+V', registered: true, error: null, desktop_trigger: 'Meta+V',
    paste_unavailable: state.paste_unavailable });
  // No Wayland display here: the paste row says why choosing only copies.
  assert.match(state.paste_unavailable, /No Wayland display/);
});

testWithin("the portal's Activated signal shows and hides the panel", async () => {
  await waitFor(() => bindLines(portal.backend.output).length > 0, { what: 'the shortcut to be bound' });
  assert.notEqual(await panelMapState(desktop), 'IsViewable');
  portal.activate();
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
  portal.activate();
  await waitFor(async () => (await panelMapState(desktop)) !== 'IsViewable', { what: 'the panel to hide' });
});

testWithin('after the portal restarts the shortcut is bound again', async () => {
  await portal.stop();
  await waitFor(() => desktop.log().includes('the desktop portal went away'), {
    what: 'the application to see the portal go',
  });
  portal = await startPortal(desktop);
  const line = await waitFor(() => bindLines(portal.backend.output)[0], { what: 'a new BindShortcuts call' });
  assert.match(line, / toggle LOGO\+v$/);
  portal.activate();
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
});
