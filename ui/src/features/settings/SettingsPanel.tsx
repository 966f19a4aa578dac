import { type ReactNode, useEffect, useRef, useState } from 'react';
import { CrossIcon } from '../../components/icons';
import { detach } from '../../lib/flow';
import { panelActions } from '../../store/panelStore';
import { getSetting, setSetting } from './api';
import { limitToStore } from './limitText';
import { ClipboardNotice } from './ClipboardNotice';
import { PasteSetting } from './PasteSetting';
import { FindTextInImagesSetting } from '../search/FindTextInImagesSetting';
import { ShortcutSetting } from './ShortcutSetting';
import { StackSeparatorSetting } from './StackSeparatorSetting';
import { KeepSettings } from '../keep/KeepSettings';

export const SAVED_INDICATOR_MS = 1500;
export const CLEAR_CONFIRM_MS = 3000;

/** Timers that die with the overlay, none cancelling another while it lives. */
function useOverlayTimers() {
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
    };
  }, []);
  return (ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      run();
    }, ms);
    timers.current.add(timer);
  };
}

interface SettingsPanelProps {
  /** Deletes every unpinned history row; the panel hands it in. */
  clearUnpinnedHistory: () => Promise<void>;
  /** The desktop settings' controls (start at login), when the app has them. */
  desktopControls?: ReactNode;
  /** The "Sync" section, handed in by the panel. */
  syncSection?: ReactNode;
}

export function SettingsPanel({ clearUnpinnedHistory, desktopControls, syncSection }: SettingsPanelProps) {
  const [limitText, setLimitText] = useState('500');
  const [saved, setSaved] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const later = useOverlayTimers();

  useEffect(() => {
    let open = true;
    detach(
      getSetting('history_limit').then((stored) => {
        if (open && stored) setLimitText(stored);
      }),
    );
    return () => {
      open = false;
    };
  }, []);

  const saveLimit = () => {
    const limit = limitToStore(limitText);
    detach(
      setSetting('history_limit', String(limit)).then(() => {
        setLimitText(String(limit));
        setSaved(true);
        later(SAVED_INDICATOR_MS, () => setSaved(false));
      }),
    );
  };

  const clearHistory = () => {
    if (!confirming) {
      setConfirming(true);
      later(CLEAR_CONFIRM_MS, () => setConfirming(false));
      return;
    }
    detach(
      clearUnpinnedHistory().then(() => {
        panelActions().clearUnpinnedClipboardEntries();
        setConfirming(false);
      }),
    );
  };

  return (
    <div className="overlay settings-overlay panel-animate">
      <div className="overlay-header">
        <span className="overlay-title">Settings</span>
        <button type="button" className="close-btn" aria-label="Close settings" onClick={() => panelActions().setShowSettings(false)}>
          <CrossIcon size={16} className="icon-sm" />
        </button>
      </div>
      <div className="settings-body">
        <section>
          <label className="settings-heading settings-heading-limit" htmlFor="history-limit">
            History Limit
          </label>
          <div className="settings-row">
            <input
              id="history-limit"
              name="history_limit"
              type="number"
              min={10}
              max={5000}
              autoComplete="off"
              className="input-field"
              value={limitText}
              onChange={(event) => setLimitText(event.target.value)}
            />
            <button type="button" className={saved ? 'limit-save is-saved' : 'limit-save'} onClick={saveLimit}>
              {saved ? 'Saved' : 'Save'}
            </button>
          </div>
          <p className="settings-help">Maximum clipboard entries to keep (10–5,000)</p>
        </section>
        <ShortcutSetting />
        <PasteSetting />
        <FindTextInImagesSetting />
        <KeepSettings />
        <ClipboardNotice />
        {syncSection}
        {desktopControls && (
          <section className="settings-section-divided">
            <h2 className="settings-heading settings-heading-desktop">Desktop</h2>
            {desktopControls}
          </section>
        )}
        <section className="settings-section-divided">
          <h2 className="settings-heading settings-heading-danger">Danger Zone</h2>
          <button type="button" className={confirming ? 'danger-btn is-armed' : 'danger-btn'} onClick={clearHistory}>
            {confirming ? 'Click Again to Confirm' : 'Clear All History (keep pinned)'}
          </button>
        </section>
        <StackSeparatorSetting />
        <section className="settings-section-divided">
          <h2 className="settings-heading settings-heading-about">About</h2>
          <p className="about-name">Orvane v0.1.0</p>
          <p className="about-line">Cross-platform clipboard manager</p>
        </section>
      </div>
    </div>
  );
}
