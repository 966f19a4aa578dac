import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fakeChannel';
import { fakeDb, history, settings } from '../../test/fakeData';
import { entry } from '../../test/records';
import { initialPanelState, usePanelStore } from '../../store/panelStore';
import { limitToStore } from './limitText';
import { SettingsPanel } from './SettingsPanel';

vi.mock('./api', async () => (await import('../../test/fakeData')).settings);

describe('limitToStore', () => {
  it.each([
    ['20', 20],
    ['4', 10],
    ['99999', 5000],
    ['-5', 10],
    ['0', 500],
    ['', 500],
    ['abc', 500],
    ['12.7', 12],
    ['1e3', 10],
    ['  300', 300],
  ])('%j → %i', (typed, stored) => {
    expect(limitToStore(typed)).toBe(stored);
  });
});

const field = () => screen.getByLabelText('History Limit') as HTMLInputElement;
const dangerButton = () => screen.getByRole('button', { name: /Clear All History|Click Again/ });

async function open() {
  render(<SettingsPanel clearUnpinnedHistory={history.clearUnpinnedHistory} />);
  await act(settle);
}

beforeEach(() => {
  fakeDb.reset();
  usePanelStore.setState(initialPanelState);
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('settings panel', () => {
  it('shows the stored limit when it opens', async () => {
    fakeDb.settings.set('history_limit', '1000');
    await open();
    expect(field().value).toBe('1000');
    expect(field().id).toBe('history-limit');
    expect(field().name).toBe('history_limit');
  });

  it('shows 500 when no limit is stored', async () => {
    fakeDb.settings.delete('history_limit');
    await open();
    expect(field().value).toBe('500');
  });

  it('stores the clamped limit, shows it, and says Saved for 1500 ms', async () => {
    await open();
    fireEvent.change(field(), { target: { value: '99999' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await act(settle);
    expect(settings.setSetting).toHaveBeenCalledWith('history_limit', '5000');
    expect(field().value).toBe('5000');
    expect(screen.getByRole('button', { name: 'Saved' }).className).toBe('limit-save is-saved');
    await act(() => vi.advanceTimersByTimeAsync(1499));
    expect(screen.queryByRole('button', { name: 'Saved' })).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByRole('button', { name: 'Save' })).toBeTruthy();
  });

  it('keeps the typed text and shows no Saved when the save fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    settings.setSetting.mockRejectedValueOnce('read-only');
    await open();
    fireEvent.change(field(), { target: { value: '4' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await act(settle);
    expect(field().value).toBe('4');
    expect(screen.queryByRole('button', { name: 'Saved' })).toBeNull();
  });

  it('arms the clear button on the first press and disarms it after 3000 ms', async () => {
    await open();
    fireEvent.click(dangerButton());
    expect(dangerButton().textContent).toBe('Click Again to Confirm');
    expect(history.clearUnpinnedHistory).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(dangerButton().textContent).toBe('Click Again to Confirm');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(dangerButton().textContent).toBe('Clear All History (keep pinned)');
  });

  it('clears the unpinned history on the second press and keeps the pinned entries listed', async () => {
    usePanelStore.setState({ clipboardHistory: [entry(1, { is_pinned: 1 }), entry(2)] });
    await open();
    fireEvent.click(dangerButton());
    await act(() => vi.advanceTimersByTimeAsync(1000));
    fireEvent.click(dangerButton());
    await act(settle);
    expect(history.clearUnpinnedHistory).toHaveBeenCalledOnce();
    expect(usePanelStore.getState().clipboardHistory.map((e) => e.id)).toEqual([1]);
    expect(dangerButton().textContent).toBe('Clear All History (keep pinned)');
  });

  it('lets the first arming timer reset a later arming', async () => {
    await open();
    fireEvent.click(dangerButton());
    await act(() => vi.advanceTimersByTimeAsync(1000));
    fireEvent.click(dangerButton());
    await act(settle);
    fireEvent.click(dangerButton());
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(dangerButton().textContent).toBe('Clear All History (keep pinned)');
  });

  it('closes from its close button', async () => {
    usePanelStore.setState({ showSettings: true });
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Close settings' }));
    expect(usePanelStore.getState().showSettings).toBe(false);
  });
});
