// The desktop settings as the panel shows them: the "Capture paused" bar and
// the "Start at login" switch, driven over WebDriver in the real application.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import webdriver from 'selenium-webdriver';
import { startDesktop, startSession, testWithin, invoke, showPanel, sqlSelect, waitFor, binary } from './harness.mjs';

const { By } = webdriver;

let desktop;
let session;
let driver;

before(async () => {
  desktop = await startDesktop();
  session = await startSession(desktop);
  driver = session.driver;
  await showPanel(desktop, driver);
});

after(async () => {
  await session?.stop();
  await desktop?.stop();
});

const setting = async (key) => (await sqlSelect(driver, 'SELECT value FROM settings WHERE key = $1', [key]))[0]?.value;
const pauseBarText = () => driver.executeScript("return document.querySelector('.pause-bar')?.textContent ?? null");

testWithin('a pause shows the "Capture paused" bar, whose "Resume" ends it', async () => {
  assert.equal(await pauseBarText(), null);
  assert.deepEqual(await invoke(driver, 'set_capture_paused', { paused: true }), { ok: null });
  await waitFor(async () => (await pauseBarText())?.startsWith('Capture paused'), { what: 'the pause bar' });
  assert.equal(await setting('capture_paused'), 'true');

  await driver.findElement(By.css('.pause-bar-resume')).click();
  await waitFor(async () => (await pauseBarText()) === null, { what: 'the pause bar to go' });
  assert.equal(await setting('capture_paused'), 'false');
});

testWithin('the "Start at login" switch writes the autostart entry and removes it', async () => {
  const entry = join(desktop.env.XDG_CONFIG_HOME, 'autostart', 'app.orvane.Orvane.desktop');
  await driver.findElement(By.css('.settings-btn')).click();
  const toggle = await waitFor(async () => (await driver.findElements(By.css('.settings-switch input')))[0],
    { what: 'the switch' });
  assert.equal(await toggle.isSelected(), false);

  await toggle.click();
  await waitFor(() => existsSync(entry), { what: 'the autostart entry' });
  assert.match(readFileSync(entry, 'utf8'), new RegExp(`^Exec=${binary.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`, 'm'));
  await waitFor(() => toggle.isSelected(), { what: 'the switch to show on' });
  assert.equal(await setting('launch_at_login'), 'true');

  await toggle.click();
  await waitFor(async () => (await setting('launch_at_login')) === 'false', { what: 'the setting off' });
  assert.equal(existsSync(entry), false);
  assert.equal(await toggle.isSelected(), false);
});
