// After an entry or a snippet has been chosen, the next show starts fresh:
// an empty search, the History tab, the first row current, no card. Done as
// the panel hides, so the next show opens on it at once. A panel hidden
// without a choice keeps everything as it was.
import { resetSelection } from './listSelection';
import { usePanelStore } from './panelStore';

export function startFresh(): void {
  const state = usePanelStore.getState();
  // Also on the History tab: the tab action empties the search.
  state.setActiveTab('history');
  state.setHoveredItem(null);
  resetSelection();
}
