// The page's frame. Layout inside the panel window (see layout/windowLayout.ts):
// the panel is 680 px wide at the window's right edge; the preview card sits
// to its left with an 8 px gap and is left out when the window is too narrow
// to hold it (the 680 px window the core starts with); without a compositor
// the window's remaining area takes the panel background.
import { useRef } from 'react';
import { Toast } from '../../components/Toast';
import { usePanelStore } from '../../store/panelStore';
import { useCaptureStorage } from '../capture/captureStorage';
import { PauseBar } from '../desktop/PauseBar';
import { useWindowShape } from '../desktop/windowShape';
import { HistoryView } from '../history/HistoryView';
import { PreviewCard } from '../preview/PreviewCard';
import { SettingsPanel } from '../settings/SettingsPanel';
import { SnippetsView } from '../snippets/SnippetsView';
import { usePointerBridge } from './pointerBridge';
import { SearchBar } from './SearchBar';
import { TabBar } from './TabBar';
import { useShellWindowEvents } from './windowEvents';

export function PanelShell() {
  const { activeTab, showSettings } = usePanelStore();
  const searchRef = useRef<HTMLInputElement>(null);

  useCaptureStorage();
  useShellWindowEvents(searchRef);
  usePointerBridge();
  useWindowShape();

  return (
    <>
      <PreviewCard />
      <div className="panel">
        <PauseBar />
        <SearchBar inputRef={searchRef} />
        <div className="tab-bar-wrap">
          <TabBar />
        </div>
        <div className="panel-content">{activeTab === 'history' ? <HistoryView /> : <SnippetsView />}</div>
        {showSettings && <SettingsPanel />}
        <Toast />
      </div>
    </>
  );
}
