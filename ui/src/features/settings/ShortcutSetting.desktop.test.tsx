// What the Shortcut and paste rows show where the desktop, not Orvane, binds
// the shortcut (a Wayland portal) or offers no portal and no way to paste.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { installFakeChannel, settle } from '../../test/fakeChannel';
import { ShortcutSetting } from './ShortcutSetting';
import { PasteSetting } from './PasteSetting';

let postMessage: ReturnType<typeof installFakeChannel>;

function answerShortcutState(state: Record<string, unknown>) {
  postMessage.mockImplementation(async ({ cmd }) => {
    if (cmd === 'plugin:global-shortcut|is_registered') return state as never;
    if (cmd === 'plugin:sql|select') return [] as never;
    return null;
  });
}

beforeEach(() => {
  postMessage = installFakeChannel();
});

describe('the Shortcut row on a Wayland desktop', () => {
  it('shows the trigger the desktop reports rather than the one asked for', async () => {
    answerShortcutState({ shortcut: 'Super+V', registered: true, error: null, desktop_trigger: 'Meta+V' });
    render(<ShortcutSetting />);
    await act(settle);
    expect(screen.getByTestId('shortcut-current').textContent).toBe('Meta+V');
    expect(screen.queryByTestId('compositor-line')).toBeNull();
  });

  it('without a portal says why and copies the line for the compositor', async () => {
    answerShortcutState({
      shortcut: 'Super+V',
      registered: false,
      error: 'This desktop offers no global shortcuts to applications',
      compositor_line: 'bindsym Mod4+v exec orvane toggle',
    });
    render(<ShortcutSetting />);
    await act(settle);
    expect(screen.getByRole('alert').textContent).toBe('This desktop offers no global shortcuts to applications');
    expect(screen.getByTestId('compositor-line').textContent).toBe('bindsym Mod4+v exec orvane toggle');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
      await settle();
    });
    expect(postMessage).toHaveBeenCalledWith({
      cmd: 'copy_to_clipboard',
      args: { content: 'bindsym Mod4+v exec orvane toggle', contentType: 'text' },
    });
    expect(screen.getByRole('button', { name: 'Copied' })).toBeTruthy();
  });
});

describe('the paste row', () => {
  it('says why choosing only copies where the desktop offers no way to paste', async () => {
    answerShortcutState({ shortcut: 'Super+V', registered: true, error: null, paste_unavailable: 'No virtual keyboard' });
    render(<PasteSetting />);
    await act(settle);
    expect(screen.getByRole('alert').textContent).toBe('No virtual keyboard');
  });

  it('keeps its help text where pasting works', async () => {
    answerShortcutState({ shortcut: 'Super+V', registered: true, error: null });
    render(<PasteSetting />);
    await act(settle);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText(/Pastes the chosen entry/)).toBeTruthy();
  });
});
