import { act, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeDb } from '../../test/fakeData';
import { entry } from '../../test/records';
import { settle } from '../../test/fakeChannel';
import { usePasteStack } from '../../store/pasteStack';
import { StackHint } from './StackHint';

vi.mock('../../lib/pasteSetting', async () => (await import('../../test/fakeData')).pasteSetting);

const stack = (...ids: number[]) => act(() => usePasteStack.setState({ items: ids.map((id) => ({ type: 'clipboard', entry: entry(id) })) }));

beforeEach(() => {
  fakeDb.reset();
  usePasteStack.setState({ items: [] });
});

describe('the stack hint', () => {
  it.each([
    ['true', '2 stacked · Enter pastes · Esc clears'],
    ['false', '2 stacked · Enter copies · Esc clears'],
  ])('shows only while a stack exists, saying what Enter does (paste setting %s)', async (setting, text) => {
    fakeDb.settings.set('paste_after_choosing', setting);
    render(<StackHint />);
    expect(screen.queryByRole('status')).toBeNull();
    stack(1, 2);
    await act(settle);
    expect(screen.getByRole('status').textContent).toBe(text);
    stack();
    expect(screen.queryByRole('status')).toBeNull();
  });
});
