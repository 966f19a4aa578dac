// The settings row of the system-wide shortcut: what is registered, a button
// that records the next combination pressed (Escape cancels), and a way to
// turn it off. A combination the desktop refuses leaves the previous one in
// place and says why.
import { useEffect, useState } from 'react';
import { detach } from '../../lib/flow';
import { CompositorLine } from './CompositorLine';
import { recordCombination } from './recordCombination';
import { changeShortcut, readShortcut, turnShortcutOff, type ShortcutState } from './shortcutApi';

const UNKNOWN: ShortcutState = { shortcut: null, registered: false, error: null };

export function ShortcutSetting() {
  const [state, setState] = useState<ShortcutState>(UNKNOWN);
  const [recording, setRecording] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    let open = true;
    readShortcut().then(
      (read) => open && setState(read),
      (failure: unknown) => open && setProblem(String(failure)),
    );
    return () => {
      open = false;
    };
  }, []);

  useEffect(() => {
    if (!recording) return;
    // Captured before the panel's own keys see the press: while recording,
    // Escape cancels the recording instead of hiding the panel.
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      const recorded = recordCombination(event);
      if (recorded.kind === 'wait') return;
      setRecording(false);
      if (recorded.kind === 'cancel') return;
      detach(
        changeShortcut(recorded.text).then(
          (changed) => {
            setState(changed);
            setProblem(null);
          },
          (failure: unknown) => setProblem(String(failure)),
        ),
      );
    };
    window.addEventListener('keydown', onKey, { capture: true });
    return () => window.removeEventListener('keydown', onKey, { capture: true });
  }, [recording]);

  const turnOff = () =>
    detach(
      turnShortcutOff().then(
        (off) => {
          setState(off);
          setProblem(null);
        },
        (failure: unknown) => setProblem(String(failure)),
      ),
    );

  const shown = recording ? 'Press a combination…' : (state.desktop_trigger ?? state.shortcut ?? 'Off');
  const message = problem ?? (state.shortcut && !state.registered ? (state.error ?? `${state.shortcut} is not registered`) : state.error);
  return (
    <section className="settings-section-divided shortcut-setting">
      <h2 className="settings-heading">Shortcut</h2>
      <div className="settings-row">
        <span className={recording ? 'shortcut-keys is-recording' : 'shortcut-keys'} aria-live="polite" data-testid="shortcut-current">
          {shown}
        </span>
        <button type="button" className="limit-save" onClick={() => setRecording(!recording)}>
          {recording ? 'Cancel' : 'Record'}
        </button>
        {state.shortcut !== null && !recording && (
          <button type="button" className="limit-save" onClick={turnOff}>
            Turn Off
          </button>
        )}
      </div>
      {message ? (
        <p className="settings-help settings-error" role="alert">
          {message}
        </p>
      ) : (
        <p className="settings-help">Shows or hides the panel from any application</p>
      )}
      {state.compositor_line && <CompositorLine line={state.compositor_line} />}
    </section>
  );
}
