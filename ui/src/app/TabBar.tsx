import { panelActions, usePanelStore, type TabId } from '../store/panelStore';

export const TABS: ReadonlyArray<{ id: TabId; label: string }> = [
  { id: 'history', label: 'History' },
  { id: 'snippets', label: 'Snippets' },
];

export function TabBar() {
  const activeTab = usePanelStore((s) => s.activeTab);
  return (
    <div className="tab-bar">
      <div className="tab-track" role="tablist">
        {TABS.map((tab) => (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={tab.id === activeTab}
            className={tab.id === activeTab ? 'tab is-active' : 'tab'}
            onClick={() => panelActions().setActiveTab(tab.id)}
          >
            {tab.label}
          </button>
        ))}
      </div>
    </div>
  );
}
