// The panel's parts read the store through selectors, so a change of the
// hover (every pointer move over the rows) re-renders only what shows it.
import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeChannel, settle } from '../test/fakeChannel';
import { fakeDb } from '../test/fakeData';
import { entry } from '../test/records';
import { initialPanelState, usePanelStore } from '../store/panelStore';
import { App } from './App';

const renders = vi.hoisted(() => ({ TabBar: 0, SearchBar: 0, HistoryView: 0 }));

// Each counted part runs as itself, called from a wrapper that counts the
// calls: its own subscriptions re-render it through the wrapper too.
vi.mock('./TabBar', async (importOriginal) => {
  const real = await importOriginal<typeof import('./TabBar')>();
  return { ...real, TabBar: () => (renders.TabBar++, real.TabBar()) };
});
vi.mock('./SearchBar', async (importOriginal) => {
  const real = await importOriginal<typeof import('./SearchBar')>();
  return { ...real, SearchBar: (props: Parameters<typeof real.SearchBar>[0]) => (renders.SearchBar++, real.SearchBar(props)) };
});
vi.mock('../features/history/HistoryView', async (importOriginal) => {
  const real = await importOriginal<typeof import('../features/history/HistoryView')>();
  return {
    ...real,
    HistoryView: (props: Parameters<typeof real.HistoryView>[0]) => (renders.HistoryView++, real.HistoryView(props)),
  };
});
vi.mock('../features/history/api', async () => (await import('../test/fakeData')).history);
vi.mock('../features/snippets/api', async () => (await import('../test/fakeData')).snippets);
vi.mock('../features/settings/api', async () => (await import('../test/fakeData')).settings);
vi.mock('../lib/commands', async () => (await import('../test/fakeData')).commands);

function resetCounts() {
  renders.TabBar = 0;
  renders.SearchBar = 0;
  renders.HistoryView = 0;
}

beforeEach(async () => {
  installFakeChannel();
  fakeDb.reset();
  fakeDb.addEntry({ content: 'row' });
  usePanelStore.setState(initialPanelState);
  render(<App />);
  await act(settle);
  resetCounts();
});

describe('re-renders', () => {
  it('leaves the tab bar, search bar and list alone while the hover moves', () => {
    const { setHoveredItem, setHoveredItemY } = usePanelStore.getState();
    for (let y = 0; y < 10; y += 1) {
      act(() => setHoveredItemY(y * 52));
      act(() => setHoveredItem({ type: 'clipboard', entry: entry(y) }));
    }
    expect(renders).toEqual({ TabBar: 0, SearchBar: 0, HistoryView: 0 });
  });

  it('re-renders the tab bar when the tab changes', () => {
    act(() => usePanelStore.getState().setActiveTab('snippets'));
    expect(renders.TabBar).toBeGreaterThan(0);
  });
});
