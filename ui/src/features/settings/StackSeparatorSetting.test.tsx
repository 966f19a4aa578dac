import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fakeChannel';
import { fakeDb } from '../../test/fakeData';
import { StackSeparatorSetting } from './StackSeparatorSetting';

vi.mock('./api', async () => (await import('../../test/fakeData')).settings);
vi.mock('../../lib/stackSeparator', async () => (await import('../../test/fakeData')).stackSeparator);

const select = () => screen.getByLabelText('Between stacked entries') as HTMLSelectElement;
const customField = () => screen.queryByLabelText('Custom text between stacked entries') as HTMLInputElement | null;
const stored = () => fakeDb.settings.get('paste_stack_separator');

async function open() {
  render(<StackSeparatorSetting />);
  await act(settle);
}

beforeEach(() => fakeDb.reset());

describe('the separator between stacked entries', () => {
  it.each([
    ['newline', '\n'],
    ['space', ' '],
    ['tab', '\t'],
    ['nothing', ''],
  ])('choosing %s stores it, and the choice shows again on the next open', async (choice, text) => {
    fakeDb.settings.set('paste_stack_separator', 'something else');
    await open();
    fireEvent.change(select(), { target: { value: choice } });
    await act(settle);
    expect(stored()).toBe(text);
    document.body.innerHTML = '';
    await open();
    expect(select().value).toBe(choice);
  });

  it('is a newline when never set', async () => {
    await open();
    expect(select().value).toBe('newline');
    expect(customField()).toBeNull();
  });

  it('a custom text is stored as typed and shown in its field on the next open', async () => {
    await open();
    fireEvent.change(select(), { target: { value: 'custom' } });
    await act(settle);
    // Nothing typed yet: the separator in use stays.
    expect(stored()).toBeUndefined();
    fireEvent.change(customField()!, { target: { value: ' ; ' } });
    await act(settle);
    expect(stored()).toBe(' ; ');
    document.body.innerHTML = '';
    await open();
    expect(select().value).toBe('custom');
    expect(customField()!.value).toBe(' ; ');
  });
});
