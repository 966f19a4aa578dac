// The settings row of the system-wide shortcut: what is registered, a button
// that records the next combination pressed (Escape cancels), a way back to
// the default, and a way to turn it off. A combination refused (by the
// recorder's rules or by the desktop) leaves the previous one in place and
// says why.
import { useEffect, useRef, useState } from 'react';
import { detach } from '../../lib/flow';
import { CompositorLine } from './CompositorLine';
import { isSuperKey, recordCombination } from './recordCombination';
import {
  changeShortcut,
  readShortcut,
  resetShortcut,
  resumeShortcut,
  suspendShortcut,
  turnShortcutOff,
  type ShortcutState,
} from './shortcutApi';

const UNKNOWN: ShortcutState = { shortcut: null, registered: false, error: null };

export function ShortcutSetting() {
  const [state, setState] = useState<ShortcutState>(UNKNOWN);
  const [recording, setRecording] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  // The combination in use when the recording started: grabbed again when
  // the recording ends without a new one.
  const before = useRef<string | null>(null);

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

  const settle = (flow: Promise<ShortcutState>) =>
    detach(
      flow.then(
        (next) => {
          setState(next);
          setProblem(null);
        },
        (failure: unknown) => {
          setProblem(String(failure));
          // The desktop refused the new one: the previous one stays.
          return resumeShortcut(before.current).then(setState);
        },
      ),
    );

  useEffect(() => {
    if (!recording) return;
    const held = new Set<string>();
    // Captured before the panel's own keys see the press: while recording,
    // Escape cancels the recording instead of hiding the panel.
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (isSuperKey(event)) held.add('Super');
      const recorded = recordCombination(event, held);
      if (recorded.kind === 'wait') return;
      setRecording(false);
      if (recorded.kind === 'cancel') {
        detach(resumeShortcut(before.current).then(setState));
        return;
      }
      if (recorded.kind === 'refused') {
        setProblem(recorded.reason);
        detach(resumeShortcut(before.current).then(setState));
        return;
      }
      settle(changeShortcut(recorded.text));
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (isSuperKey(event)) held.delete('Super');
    };
    window.addEventListener('keydown', onKey, { capture: true });
    window.addEventListener('keyup', onKeyUp, { capture: true });
    return () => {
      window.removeEventListener('keydown', onKey, { capture: true });
      window.removeEventListener('keyup', onKeyUp, { capture: true });
    };
  }, [recording]);

  const startRecording = () => {
    before.current = state.registered ? state.shortcut : null;
    setProblem(null);
    setRecording(true);
    if (before.current !== null) detach(suspendShortcut());
  };
  const cancelRecording = () => {
    setRecording(false);
    detach(resumeShortcut(before.current).then(setState));
  };

  const turnOff = () => settle(turnShortcutOff());
  const reset = () => {
    before.current = state.registered ? state.shortcut : null;
    settle(resetShortcut());
  };

  const shown = recording ? 'Press a combination…' : (state.desktop_trigger ?? state.shortcut ?? 'Off');
  const message = problem ?? (state.shortcut && !state.registered ? (state.error ?? `${state.shortcut} is not registered`) : state.error);
  return (
    <section className="settings-section-divided shortcut-setting">
      <h2 className="settings-heading">Shortcut</h2>
      <div className="settings-row">
        <span className={recording ? 'shortcut-keys is-recording' : 'shortcut-keys'} aria-live="polite" data-testid="shortcut-current">
          {shown}
        </span>
        <button type="button" className="limit-save" onClick={recording ? cancelRecording : startRecording}>
          {recording ? 'Cancel' : 'Record'}
        </button>
        {!recording && (
          <button type="button" className="limit-save" onClick={reset}>
            Reset to default
          </button>
        )}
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
