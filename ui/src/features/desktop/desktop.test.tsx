import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { emitFromCore, installFakeChannel, settle } from '../../test/fakeChannel';
import { fakeDb } from '../../test/fakeData';
import { LaunchAtLoginSwitch } from './LaunchAtLoginSwitch';
import { PauseBar } from './PauseBar';
import { paintedRects } from './windowShape';

vi.mock('../../lib/database', async () => {
  const { fakeDb } = await import('../../test/fakeData');
  const db = {
    select: async (_query: string, [key]: [string]) => {
      const value = fakeDb.settings.get(key);
      return value === undefined ? [] : [{ value }];
    },
  };
  return { getDatabase: async () => db };
});

let postMessage: ReturnType<typeof installFakeChannel>;
const commands = () => postMessage.mock.calls.map(([message]) => message).filter((m) => m.cmd !== 'plugin:event|listen');

beforeEach(() => {
  fakeDb.reset();
  postMessage = installFakeChannel();
});

describe('pause bar', () => {
  it('shows while the stored setting says paused, and Resume asks the core to resume', async () => {
    fakeDb.settings.set('capture_paused', 'true');
    render(<PauseBar />);
    await act(settle);
    expect(screen.getByRole('status').textContent).toContain('Capture paused');
    fireEvent.click(screen.getByRole('button', { name: 'Resume' }));
    await act(settle);
    expect(commands()).toContainEqual({ cmd: 'set_capture_paused', args: { paused: false } });
  });

  it('follows the core: appears on a pause from the tray and goes on a resume', async () => {
    render(<PauseBar />);
    await act(settle);
    expect(screen.queryByText('Capture paused')).toBeNull();
    await emitFromCore('capture-paused-changed', { paused: true });
    expect(screen.getByText('Capture paused')).toBeTruthy();
    await emitFromCore('capture-paused-changed', { paused: false });
    expect(screen.queryByText('Capture paused')).toBeNull();
  });
});

describe('start at login switch', () => {
  it('shows the stored setting and asks the core to change it', async () => {
    fakeDb.settings.set('launch_at_login', 'true');
    render(<LaunchAtLoginSwitch />);
    await act(settle);
    const toggle = screen.getByRole('switch', { name: 'Start at login' }) as HTMLInputElement;
    expect(toggle.checked).toBe(true);
    fireEvent.click(toggle);
    await act(settle);
    expect(commands()).toContainEqual({ cmd: 'set_launch_at_login', args: { enabled: false } });
    await emitFromCore('launch-at-login-changed', { enabled: false });
    expect(toggle.checked).toBe(false);
  });
});

describe('start at login that is not as asked', () => {
  const alert = () => screen.queryByRole('alert')?.textContent ?? null;

  it('shows the reason the core stored at start, until a change goes through', async () => {
    fakeDb.settings.set('launch_at_login', 'false');
    fakeDb.settings.set('launch_at_login_problem', 'Start at login is off: cannot create /x/autostart: Not a directory');
    render(<LaunchAtLoginSwitch />);
    await act(settle);
    expect((screen.getByRole('switch', { name: 'Start at login' }) as HTMLInputElement).checked).toBe(false);
    expect(alert()).toBe('Start at login is off: cannot create /x/autostart: Not a directory');
    await emitFromCore('launch-at-login-changed', { enabled: true });
    expect(alert()).toBeNull();
  });

  it('says why a change asked from the switch failed, and shows nothing when none is stored', async () => {
    fakeDb.settings.set('launch_at_login_problem', '');
    postMessage.mockImplementation(async (message) => {
      if (message.cmd === 'set_launch_at_login') throw 'cannot write /x/autostart/app.orvane.Orvane.desktop';
      return null;
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<LaunchAtLoginSwitch />);
    await act(settle);
    expect(alert()).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: 'Start at login' }));
    await act(settle);
    expect(alert()).toContain('cannot write /x/autostart/app.orvane.Orvane.desktop');
  });
});

describe('painted rectangles', () => {
  it('are the panel, the card and a shown toast, leaving hidden toasts and other parts out', () => {
    document.body.innerHTML = `
      <div class="preview-card"></div><div class="panel"><div class="toast"></div><div class="toast show"></div></div>
      <div class="other"></div>`;
    const boxes = new Map([
      ['preview-card', { x: 260, y: 120, width: 420, height: 200 }],
      ['panel', { x: 688, y: 0, width: 680, height: 900 }],
      ['toast show', { x: 900, y: 840, width: 120, height: 30 }],
      ['toast', { x: 900, y: 840, width: 120, height: 30 }],
    ]);
    for (const element of document.body.querySelectorAll('div')) {
      const box = boxes.get(element.className) ?? { x: 0, y: 0, width: 10, height: 10 };
      element.getBoundingClientRect = () => ({ ...box, top: box.y, left: box.x, right: 0, bottom: 0, toJSON: () => box });
    }
    expect(paintedRects(document, false)).toEqual([
      { x: 260, y: 120, width: 420, height: 200 },
      { x: 688, y: 0, width: 680, height: 900 },
      { x: 900, y: 840, width: 120, height: 30 },
    ]);
    // Where a compositor blends the window, the shadows stay inside the shape.
    expect(paintedRects(document, true)).toEqual([
      { x: 220, y: 92, width: 500, height: 280 },
      { x: 648, y: -28, width: 760, height: 980 },
      { x: 860, y: 812, width: 200, height: 110 },
    ]);
  });
});
