import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeChannel, settle } from '../../test/fakeChannel';
import { lastActivityText } from './lastActivity';
import { SYNC_REFRESH_MS, SyncSettings } from './SyncSettings';
import type { SyncStatus, SyncthingDevice, SyncthingDevices } from './syncApi';

// The core's side of the four commands, as plain state the tests arrange.
interface Core {
  status: SyncStatus;
  statusFails: string | null;
  setup: (args: Record<string, unknown>) => unknown;
  syncthing: SyncthingDevices | string;
  share: (args: Record<string, unknown>) => unknown;
}

const OFF: SyncStatus = { folder: '', device: { id: 'd-here', name: 'desk' }, devices: [], last_error: null, key_store: null };
const ON: SyncStatus = {
  folder: '/home/u/Sync/orvane',
  device: { id: 'd-here', name: 'desk' },
  devices: [
    { id: 'd-laptop', name: 'laptop', last_activity: new Date(Date.now() - 5 * 60 * 1000).toISOString() },
    { id: 'd-old', name: '', last_activity: null },
  ],
  last_error: null,
  key_store: 'keyring',
};
const LAPTOP: SyncthingDevice = {
  id: 'ST-LAPTOP',
  name: 'laptop',
  connected: true,
  paused: false,
  address: '127.0.0.1:22000',
  shares_folder: true,
};
const SYNCTHING: SyncthingDevices = {
  this_device: { id: 'ST-HERE', name: 'desk' },
  devices: [LAPTOP, { id: 'ST-PHONE', name: 'phone', connected: false, paused: false, address: '', shares_folder: false }],
  folder: { id: 'orvane-sync', path: '/home/u/Sync/orvane' },
};

let core: Core;
let postMessage: ReturnType<typeof installFakeChannel>;
const sent = (cmd: string) => postMessage.mock.calls.map(([m]) => m).filter((m) => m.cmd === cmd);

beforeEach(() => {
  core = {
    status: OFF,
    statusFails: null,
    setup: () => ({ ok: true }),
    syncthing: SYNCTHING,
    share: () => ({ folder_id: 'orvane-sync', path: ON.folder, added: true, devices: ['ST-LAPTOP', 'ST-PHONE'] }),
  };
  postMessage = installFakeChannel();
  postMessage.mockImplementation(async ({ cmd, args }) => {
    switch (cmd) {
      case 'get_sync_status':
        if (core.statusFails) throw new Error(core.statusFails);
        return core.status as never;
      case 'setup_sync':
        return core.setup(args) as never;
      case 'get_syncthing_devices':
        if (typeof core.syncthing === 'string') throw new Error(core.syncthing);
        return core.syncthing as never;
      case 'add_sync_folder_to_syncthing':
        return core.share(args) as never;
      default:
        return null;
    }
  });
});

afterEach(() => {
  vi.useRealTimers();
});

async function show() {
  render(<SyncSettings />);
  await act(settle);
}

const alerts = () => screen.queryAllByRole('alert').map((a) => a.textContent);

async function fillAndStart({ folder, name, passphrase }: { folder?: string; name?: string; passphrase?: string }) {
  if (folder !== undefined) fireEvent.change(screen.getByLabelText('Folder'), { target: { value: folder } });
  if (name !== undefined) fireEvent.change(screen.getByLabelText("This device's name"), { target: { value: name } });
  if (passphrase !== undefined) fireEvent.change(screen.getByLabelText('Passphrase'), { target: { value: passphrase } });
  fireEvent.click(screen.getByRole('button', { name: 'Start sync' }));
  await act(settle);
}

describe('sync off', () => {
  it('offers the form; a setup sends folder, passphrase and name, then shows the folder and never the passphrase', async () => {
    await show();
    expect((screen.getByLabelText('Passphrase') as HTMLInputElement).type).toBe('password');
    core.setup = (args) => {
      core.status = { ...ON, devices: [] };
      return { ok: true, args };
    };
    await fillAndStart({ folder: ' /home/u/Sync/orvane ', name: 'desk', passphrase: 'correct horse' });
    expect(sent('setup_sync').map((m) => m.args)).toEqual([
      { folder: '/home/u/Sync/orvane', passphrase: 'correct horse', name: 'desk' },
    ]);
    expect(screen.queryByLabelText('Passphrase')).toBeNull();
    expect(screen.getByText('/home/u/Sync/orvane')).toBeTruthy();
    expect(screen.getByText('your keyring')).toBeTruthy();
    expect(screen.getByText('No other device has written to the folder yet.')).toBeTruthy();
    expect(document.body.innerHTML).not.toContain('correct horse');
  });

  it.each([
    ['a wrong passphrase', { ok: false, error: 'wrong passphrase: this folder was set up with another one' }],
    ['a folder it cannot write', { ok: false, error: 'cannot write to /mnt/ro/sync: Read-only file system' }],
  ])('says %s in words, empties the passphrase and stays off', async (_what, answer) => {
    await show();
    core.setup = () => answer;
    await fillAndStart({ folder: '/mnt/ro/sync', passphrase: 'guess' });
    expect(alerts()).toEqual([answer.error]);
    expect((screen.getByLabelText('Passphrase') as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('Folder') as HTMLInputElement).value).toBe('/mnt/ro/sync');
    expect(screen.queryByText('Devices seen')).toBeNull();
  });

  it.each([
    ['no folder', { passphrase: 'x' }, 'Choose the folder'],
    ['no passphrase', { folder: '/f' }, 'Type the sync passphrase'],
  ])('with %s asks for it and sends nothing', async (_what, fields, said) => {
    await show();
    await fillAndStart(fields);
    expect(alerts()[0]).toContain(said);
    expect(sent('setup_sync')).toEqual([]);
  });

  it('treats a core that answers nothing as sync off', async () => {
    core.status = null as unknown as SyncStatus;
    await show();
    expect(screen.getByLabelText('Folder')).toBeTruthy();
    expect(alerts()).toEqual([]);
    expect(sent('get_syncthing_devices')).toEqual([]);
  });

  it('says why the status cannot be read', async () => {
    core.statusFails = 'Unknown command get_sync_status';
    await show();
    expect(alerts()).toEqual(['Unknown command get_sync_status']);
  });
});

describe('sync on', () => {
  beforeEach(() => {
    core.status = ON;
  });

  it('shows the folder, this device, the devices seen with their last activity, a damaged log and the last error', async () => {
    core.status = {
      ...ON,
      devices: [
        ...ON.devices,
        { id: 'deadbeef', name: null as unknown as string, last_activity: '2026-01-02T03:04:05Z', problem: 'the sync log of deadbeef has a damaged record at byte 0: skipped' },
      ],
      key_store: 'file',
      last_error: 'skipped the damaged log of laptop (ops/d-laptop/0001)',
    };
    await show();
    expect(screen.getByText('desk')).toBeTruthy();
    expect(screen.getByText('a file only you can read')).toBeTruthy();
    const seen = within(screen.getByRole('list', { name: 'Devices seen' }));
    expect(seen.getByText('laptop')).toBeTruthy();
    expect(seen.getByText('5 min ago')).toBeTruthy();
    expect(seen.getByText('d-old')).toBeTruthy();
    expect(seen.getByText('no activity yet')).toBeTruthy();
    expect(seen.getByText('deadbeef')).toBeTruthy();
    expect(alerts()).toEqual([
      'skipped the damaged log of laptop (ops/d-laptop/0001)',
      'the sync log of deadbeef has a damaged record at byte 0: skipped',
    ]);
  });

  it("shows Syncthing's devices as connected or not, and follows them while open", async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    await show();
    const list = () => within(screen.getByRole('list', { name: 'Syncthing devices' }));
    expect(list().getByText('laptop').nextSibling?.textContent).toBe('connected');
    expect(list().getByText('phone').nextSibling?.textContent).toBe('not connected');
    expect(sent('get_syncthing_devices').at(-1)?.args).toEqual({ folder: ON.folder });

    core.syncthing = { ...SYNCTHING, devices: [{ ...LAPTOP, connected: false, paused: true }] };
    await act(async () => {
      vi.advanceTimersByTime(SYNC_REFRESH_MS);
      await settle();
    });
    expect(list().getByText('laptop').nextSibling?.textContent).toBe('paused');
    expect(list().queryByText('phone')).toBeNull();
  });

  it('asks nothing while the panel is hidden with the section open, and asks at once when shown again', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    let shown: DocumentVisibilityState = 'visible';
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => shown });
    const setShown = (state: DocumentVisibilityState) => {
      shown = state;
      document.dispatchEvent(new Event('visibilitychange'));
    };
    try {
      await show();
      const asked = () => sent('get_syncthing_devices').length;
      const before = asked();
      setShown('hidden');
      await act(async () => {
        vi.advanceTimersByTime(SYNC_REFRESH_MS * 12);
        await settle();
      });
      expect(asked()).toBe(before);
      await act(async () => {
        setShown('visible');
        await settle();
      });
      expect(asked()).toBe(before + 1);
    } finally {
      Reflect.deleteProperty(document, 'visibilityState');
    }
  });

  it('adds the folder to Syncthing on request, and says what Syncthing answered', async () => {
    await show();
    // The phone does not share the folder yet: the button is offered.
    fireEvent.click(screen.getByRole('button', { name: 'Add folder to Syncthing' }));
    await act(settle);
    expect(sent('add_sync_folder_to_syncthing').map((m) => m.args)).toEqual([{ folder: ON.folder }]);
    expect(screen.getByRole('status').textContent).toBe('Syncthing shares the folder with 2 devices.');

    core.share = () => {
      throw new Error('no API key found in /home/u/.config/syncthing/config.xml');
    };
    fireEvent.click(screen.getByRole('button', { name: 'Add folder to Syncthing' }));
    await act(settle);
    expect(alerts()).toEqual(['no API key found in /home/u/.config/syncthing/config.xml']);
  });

  it('says Syncthing is not running, and still offers to add the folder', async () => {
    core.syncthing = 'Syncthing is not running (nothing answers at 127.0.0.1:8384: Connection refused)';
    await show();
    expect(alerts()).toEqual(['Syncthing is not running (nothing answers at 127.0.0.1:8384: Connection refused)']);
    expect(screen.getByRole('button', { name: 'Add folder to Syncthing' })).toBeTruthy();
    expect(screen.queryByRole('list', { name: 'Syncthing devices' })).toBeNull();
  });

  it('offers no share when every Syncthing device already has the folder', async () => {
    core.syncthing = { ...SYNCTHING, devices: [LAPTOP] };
    await show();
    expect(screen.queryByRole('button', { name: 'Add folder to Syncthing' })).toBeNull();
  });

  it('changes the setup with an empty passphrase field, the folder and name filled in', async () => {
    await show();
    fireEvent.click(screen.getByRole('button', { name: 'Change…' }));
    expect((screen.getByLabelText('Folder') as HTMLInputElement).value).toBe(ON.folder);
    expect((screen.getByLabelText("This device's name") as HTMLInputElement).value).toBe('desk');
    expect((screen.getByLabelText('Passphrase') as HTMLInputElement).value).toBe('');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByLabelText('Passphrase')).toBeNull();
  });
});

describe('last activity', () => {
  const now = new Date('2026-12-13T12:00:00Z');
  it.each([
    [null, 'no activity yet'],
    ['not a date', 'no activity yet'],
    ['2026-12-13T11:59:30Z', 'just now'],
    ['2026-12-13T12:00:10Z', 'just now'],
    ['2026-12-13T11:58:00Z', '2 min ago'],
    ['2026-12-13T09:00:00Z', '3 h ago'],
  ])('%s reads %s', (iso, text) => {
    expect(lastActivityText(iso, now)).toBe(text);
  });

  it('shows the date once a day has passed', () => {
    expect(lastActivityText('2026-12-01T08:00:00Z', now)).not.toMatch(/ago|just now/);
  });
});
