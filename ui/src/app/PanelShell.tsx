// The page's frame, and the one place where the features meet: each
// feature gets what it needs of another (saving a history row as a snippet,
// clearing the history from the settings) handed in here. Layout inside the
// panel window (see layout/windowLayout.ts): the panel is 680 px wide at the
// window's right edge; the preview card sits to its left with an 8 px gap
// and is left out when the window is too narrow to hold it (the 680 px
// window the core starts with); without a compositor the window's remaining
// area takes the panel background.
import { useRef } from 'react';
import { Toast } from '../components/Toast';
import { UndoToast } from '../components/UndoToast';
import { clearUnpinnedHistory } from '../features/history/api';
import { useCaptureStorage } from '../features/history/captureStorage';
import { HistoryView } from '../features/history/HistoryView';
import { readListedContent } from '../features/history/keptContent';
import { LaunchAtLoginSwitch } from '../features/desktop/LaunchAtLoginSwitch';
import { PauseBar } from '../features/desktop/PauseBar';
import { useWindowShape } from '../features/desktop/windowShape';
import { PreviewCard } from '../features/preview/PreviewCard';
import { SettingsPanel } from '../features/settings/SettingsPanel';
import { SyncSettings } from '../features/sync/SyncSettings';
import { createSnippet } from '../features/snippets/api';
import { SnippetsView } from '../features/snippets/SnippetsView';
import { StackHint } from '../features/stack/StackHint';
import { usePanelStore } from '../store/panelStore';
import { usePointerBridge } from './pointerBridge';
import { OpeningHint } from './OpeningHint';
import { SearchBar } from './SearchBar';
import { TabBar } from './TabBar';
import { useShellWindowEvents } from './windowEvents';

/** A history row saved to the snippets gets no title. */
const saveToSnippets = (content: string) => createSnippet('', content);

export function PanelShell() {
  const activeTab = usePanelStore((s) => s.activeTab);
  const showSettings = usePanelStore((s) => s.showSettings);
  const searchRef = useRef<HTMLInputElement>(null);

  useCaptureStorage();
  useShellWindowEvents(searchRef);
  usePointerBridge();
  useWindowShape();

  return (
    <>
      <PreviewCard readFullContent={readListedContent} />
      <div className="panel">
        <PauseBar />
        <SearchBar inputRef={searchRef} />
        <div className="tab-bar-wrap">
          <TabBar />
        </div>
        <StackHint />
        <div className="panel-content">
          {activeTab === 'history' ? <HistoryView saveToSnippets={saveToSnippets} openingHint={<OpeningHint />} /> : <SnippetsView />}
        </div>
        {showSettings && <SettingsPanel clearUnpinnedHistory={clearUnpinnedHistory} desktopControls={<LaunchAtLoginSwitch />} syncSection={<SyncSettings />} />}
        <Toast />
        {/* The undo is for a row of the list; over the settings it would only
            cover their last buttons. It comes back when they close. */}
        {!showSettings && <UndoToast />}
      </div>
    </>
  );
}
