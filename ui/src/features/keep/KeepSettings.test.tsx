import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { KeepSettings } from './KeepSettings';
import * as keepApi from './keepApi';

vi.mock('./keepApi', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./keepApi')>()),
  readKeepPeriod: vi.fn(),
  readKeepSelectedText: vi.fn(),
  readIgnoredApps: vi.fn(),
  setKeepPeriod: vi.fn(),
  setKeepSelectedText: vi.fn(),
  setIgnoredApps: vi.fn(),
}));

const api = vi.mocked(keepApi);

async function open() {
  render(<KeepSettings />);
  await act(async () => undefined);
}

beforeEach(() => {
  vi.clearAllMocks();
  api.readKeepPeriod.mockResolvedValue('30');
  api.readKeepSelectedText.mockResolvedValue(false);
  api.readIgnoredApps.mockResolvedValue(['KeePassXC']);
  api.setKeepPeriod.mockResolvedValue();
  api.setKeepSelectedText.mockResolvedValue();
  api.setIgnoredApps.mockResolvedValue();
});

describe('what the history keeps', () => {
  it('shows what is stored and offers every period', async () => {
    await open();
    const period = screen.getByLabelText('Keep history for') as HTMLSelectElement;
    expect(period.value).toBe('30');
    expect([...period.options].map((o) => o.textContent)).toEqual(['Forever', '1 day', '7 days', '30 days', '90 days']);
    expect(screen.getByRole('switch', { name: 'Also keep selected text' }).getAttribute('aria-checked')).toBe('false');
    expect(screen.getByRole('list', { name: 'Never keep copies from' }).textContent).toContain('KeePassXC');
  });

  it('asks the core for each change and shows it once stored', async () => {
    await open();
    fireEvent.change(screen.getByLabelText('Keep history for'), { target: { value: '7' } });
    await act(async () => undefined);
    expect(api.setKeepPeriod).toHaveBeenCalledWith('7');
    expect((screen.getByLabelText('Keep history for') as HTMLSelectElement).value).toBe('7');

    fireEvent.click(screen.getByRole('switch', { name: 'Also keep selected text' }));
    await act(async () => undefined);
    expect(api.setKeepSelectedText).toHaveBeenCalledWith(true);
    expect(screen.getByRole('switch', { name: 'Also keep selected text' }).getAttribute('aria-checked')).toBe('true');
  });

  it('adds a name once whatever its letter case, and removes one', async () => {
    await open();
    const input = screen.getByLabelText('Application to ignore');
    fireEvent.change(input, { target: { value: '  XTerm ' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    await act(async () => undefined);
    expect(api.setIgnoredApps).toHaveBeenLastCalledWith(['KeePassXC', 'XTerm']);
    fireEvent.change(input, { target: { value: 'keepassxc' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    await act(async () => undefined);
    expect(api.setIgnoredApps).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Remove KeePassXC' }));
    await act(async () => undefined);
    expect(api.setIgnoredApps).toHaveBeenLastCalledWith(['XTerm']);
    expect(screen.getByRole('list', { name: 'Never keep copies from' }).textContent).toBe('XTermRemove');
  });

  it('says when the core refused a change and keeps showing what is stored', async () => {
    api.setKeepPeriod.mockRejectedValue('the disk is full');
    await open();
    fireEvent.change(screen.getByLabelText('Keep history for'), { target: { value: '1' } });
    await act(async () => undefined);
    expect(screen.getByRole('alert').textContent).toBe('Not saved: the disk is full');
    expect((screen.getByLabelText('Keep history for') as HTMLSelectElement).value).toBe('30');
  });
});
