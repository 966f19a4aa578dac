import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeChannel, settle } from '../../test/fakeChannel';
import { fakeDb, settings } from '../../test/fakeData';
import { ShortcutSetting } from './ShortcutSetting';

vi.mock('./api', async () => (await import('../../test/fakeData')).settings);

// The core's side of the shortcut commands: one grab at a time, a refusal
// for what another client holds.
let grabbed: string | null;
function installCore() {
  const post = installFakeChannel();
  post.mockImplementation(async ({ cmd, args }) => {
    const state = () => ({ shortcut: grabbed, registered: grabbed !== null, error: null });
    if (cmd === 'plugin:global-shortcut|is_registered') return state() as never;
    if (cmd === 'plugin:global-shortcut|unregister') {
      grabbed = null;
      return state() as never;
    }
    if (cmd === 'plugin:global-shortcut|register') {
      const wanted = args.shortcut === 'CmdOrCtrl+Shift+V' ? 'Super+V' : String(args.shortcut);
      if (wanted === 'Ctrl+Alt+M') throw new Error('Ctrl+Alt+M is in use by another application');
      grabbed = wanted;
      return state() as never;
    }
    return null;
  });
  return post;
}

const shown = () => screen.getByTestId('shortcut-current').textContent;
const key = (init: KeyboardEventInit) => fireEvent.keyDown(window, init);

beforeEach(() => {
  fakeDb.reset();
  grabbed = 'Ctrl+Alt+H';
});

describe('the Shortcut row', () => {
  it('lets the combination in use go while recording, so Super+V pressed then is recorded', async () => {
    installCore();
    render(<ShortcutSetting />);
    await act(settle);
    fireEvent.click(screen.getByRole('button', { name: 'Record' }));
    await act(settle);
    expect(grabbed).toBeNull();
    // On X the web view reports the Super key by its own press ("Super",
    // OSLeft), and the V after it with no modifier flag.
    key({ key: 'Super', code: 'OSLeft' });
    key({ key: 'v', code: 'KeyV' });
    await act(settle);
    expect(shown()).toBe('Super+V');
    expect(settings.setSetting).toHaveBeenCalledWith('global_shortcut', 'Super+V');
  });

  it('says why it refuses a combination, and grabs the previous one again', async () => {
    installCore();
    render(<ShortcutSetting />);
    await act(settle);
    fireEvent.click(screen.getByRole('button', { name: 'Record' }));
    await act(settle);
    key({ key: 'v', code: 'KeyV', shiftKey: true });
    await act(settle);
    expect(screen.getByRole('alert').textContent).toContain("Shift+V can't be a shortcut");
    expect(grabbed).toBe('Ctrl+Alt+H');
    expect(shown()).toBe('Ctrl+Alt+H');

    fireEvent.click(screen.getByRole('button', { name: 'Record' }));
    await act(settle);
    key({ key: 'm', code: 'KeyM', ctrlKey: true, altKey: true });
    await act(settle);
    expect(screen.getByRole('alert').textContent).toBe('Ctrl+Alt+M is in use by another application');
    expect(grabbed).toBe('Ctrl+Alt+H');
    expect(settings.setSetting).not.toHaveBeenCalled();
  });

  it('goes back to the default with "Reset to default", stored as the seeded value', async () => {
    installCore();
    render(<ShortcutSetting />);
    await act(settle);
    fireEvent.click(screen.getByRole('button', { name: 'Reset to default' }));
    await act(settle);
    expect(shown()).toBe('Super+V');
    expect(settings.setSetting).toHaveBeenCalledWith('global_shortcut', 'CmdOrCtrl+Shift+V');
  });

  it('Escape cancels a recording and grabs the previous combination again', async () => {
    installCore();
    render(<ShortcutSetting />);
    await act(settle);
    fireEvent.click(screen.getByRole('button', { name: 'Record' }));
    await act(settle);
    key({ key: 'Escape', code: 'Escape' });
    await act(settle);
    expect(grabbed).toBe('Ctrl+Alt+H');
    expect(shown()).toBe('Ctrl+Alt+H');
  });
});
