// The shortcut on a Wayland desktop whose portal offers GlobalShortcuts: the
// real xdg-desktop-portal with the suite's backend. The application binds
// "Show or hide Orvane" with LOGO+v, shows the trigger the desktop reports,
// toggles the panel on the portal's Activated signal, binds again when the
// portal comes back after a restart, and types the paste key through the
// RemoteDesktop portal's keyboard.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import webdriver from 'selenium-webdriver';
import {
  invoke, panelMapState, panelWindowInfo, startDesktop, startSession, testWithin, uniqueText, waitFor,
} from './harness.mjs';
import { runCli } from './cli.mjs';
import { historyRows, pressKeys } from './panel.mjs';
import { preparePortalDesktop, startPortal } from './portal.mjs';

const { Key } = webdriver;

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
  await waitFor(() => desktop.log().includes('remote desktop portal: keyboard ready'), {
    what: "the RemoteDesktop portal's keyboard",
  });
  const now = await invoke(session.driver, 'plugin:global-shortcut|is_registered');
  assert.deepEqual(now.ok, { shortcut: 'Super+V', registered: true, error: null, desktop_trigger: 'Meta+V' });
});

testWithin("a pick's paste keys reach the RemoteDesktop portal, whose keyboard was asked for once", async () => {
  const selects = portal.backend.output.split('\n').filter((line) => line.startsWith('RemoteDesktop.SelectDevices'));
  // The keyboard only, asked for once. (Debian 12's portal keeps
  // persist_mode to itself and gives remote desktop sessions no restore
  // token, so there is none to keep here.)
  assert.equal(selects.length, 1);
  assert.match(selects[0], /types=1 .*restore_token=no$/);
  assert.match(portal.backend.output, /RemoteDesktop\.Start/);
  const text = uniqueText('pasted through the portal');
  assert.equal((await runCli(desktop.env, ['add'], { input: text })).code, 0);
  if ((await panelMapState(desktop)) === 'IsViewable') {
    portal.activate();
    await waitFor(async () => (await panelMapState(desktop)) !== 'IsViewable', { what: 'the panel to hide' });
  }
  portal.activate();
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
  await waitFor(async () => (await historyRows(session.driver))[0]?.label === text, { what: 'the new row on top' });
  await pressKeys(session.driver, Key.ENTER);
  const keys = () => portal.backend.output.split('\n').filter((line) => line.startsWith('Keysym '));
  await waitFor(() => keys().length >= 4, { what: `the paste keys at the backend; it saw: ${portal.backend.output}` });
  // Control_L down, v down, v up, Control_L up.
  assert.deepEqual(keys(), ['Keysym 0xffe3 1', 'Keysym 0x76 1', 'Keysym 0x76 0', 'Keysym 0xffe3 0']);
});

testWithin("the portal's Activated signal shows and hides the panel", async () => {
  await waitFor(() => bindLines(portal.backend.output).length > 0, { what: 'the shortcut to be bound' });
  assert.notEqual(await panelMapState(desktop), 'IsViewable');
  portal.activate();
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
  // The pointer is over no X window (XWayland would not know where it is):
  // the panel opens at the top of the primary monitor, not at the pointer
  // (the middle of the screen).
  const top = Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(await panelWindowInfo(desktop.env))[1]);
  assert.ok(top < 100, `the panel's top is at ${top}`);
  assert.match(desktop.log(), /pointer not known; the panel opens at the top of the primary monitor/);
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
  // The paste keyboard is asked for again too.
  await waitFor(() => portal.backend.output.includes('RemoteDesktop.Start'), { what: 'a new remote desktop session' });
  portal.activate();
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
});

testWithin("after the desktop's shortcut service restarts and closes our session, the shortcut is bound again", async () => {
  await waitFor(() => bindLines(portal.backend.output).length > 0, { what: 'the shortcut to be bound' });
  await portal.restartBackend();
  const line = await waitFor(() => bindLines(portal.backend.output)[0], {
    timeout: 20000, what: 'a BindShortcuts call at the new backend',
  });
  assert.match(line, / toggle LOGO\+v$/);
  assert.match(desktop.log(), /the desktop closed our shortcut session; binding again/);
  // The paste keyboard is asked for again too.
  await waitFor(() => portal.backend.output.includes('RemoteDesktop.Start'), {
    timeout: 20000, what: 'a new remote desktop session',
  });
  if ((await panelMapState(desktop)) === 'IsViewable') {
    portal.activate();
    await waitFor(async () => (await panelMapState(desktop)) !== 'IsViewable', { what: 'the panel to hide' });
  }
  portal.activate();
  await waitFor(async () => (await panelMapState(desktop)) === 'IsViewable', { what: 'the panel to show' });
});
