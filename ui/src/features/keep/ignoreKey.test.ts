// Alt+I ignores the current row's application, where it is known.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fakeChannel';
import { fakeDb } from '../../test/fakeData';
import { entry } from '../../test/records';
import { handleShellKey } from '../../app/shellKeys';
import { initialPanelState, usePanelStore, type PanelState } from '../../store/panelStore';
import { useSelectionStore } from '../../store/listSelection';
import { ignoreSourceApp } from './ignoreSource';

vi.mock('../history/api', async () => (await import('../../test/fakeData')).history);
vi.mock('../snippets/api', async () => (await import('../../test/fakeData')).snippets);
vi.mock('../../lib/commands', async () => (await import('../../test/fakeData')).commands);
vi.mock('./ignoreSource', () => ({ ignoreSourceApp: vi.fn() }));

function press(init: KeyboardEventInit, target: HTMLElement = document.body) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  handleShellKey(event, () => undefined);
  return event;
}

const fromGedit = entry(1, { source_app: 'Gedit' });
const fromNowhere = entry(2);
const on = (row: typeof fromGedit): Partial<PanelState> => ({
  hoveredItem: { type: 'clipboard', entry: row },
  clipboardHistory: [row],
});

beforeEach(() => {
  fakeDb.reset();
  vi.mocked(ignoreSourceApp).mockClear();
  usePanelStore.setState(initialPanelState);
  useSelectionStore.getState().select(0);
});

describe('Alt+I', () => {
  it.each([
    ['ignores the application of the current row', on(fromGedit), { key: 'i', altKey: true }, document.body, 'Gedit'],
    ['with Shift too', on(fromGedit), { key: 'I', altKey: true, shiftKey: true }, document.body, 'Gedit'],
    ['does nothing for a row whose application is not known', on(fromNowhere), { key: 'i', altKey: true }, document.body, null],
    ['does nothing while typing in another field', on(fromGedit), { key: 'i', altKey: true }, document.createElement('textarea'), null],
    ['does nothing without Alt', on(fromGedit), { key: 'i' }, document.body, null],
  ] as const)('%s', async (_, state, init, target, ignored) => {
    usePanelStore.setState(state);
    const event = press(init, target);
    await settle();
    expect(event.defaultPrevented).toBe(ignored !== null);
    if (ignored) expect(ignoreSourceApp).toHaveBeenCalledWith(ignored);
    else expect(ignoreSourceApp).not.toHaveBeenCalled();
  });
});
