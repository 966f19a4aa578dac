// The settings of what the history keeps: for how long, the selected text
// too or not, and the applications whose copies are never read.
import { useEffect, useState } from 'react';
import { detach } from '../../lib/flow';
import { SwitchRow } from '../../components/SwitchRow';
import {
  KEEP_PERIODS,
  type KeepPeriod,
  readIgnoredApps,
  readKeepPeriod,
  readKeepSelectedText,
  setIgnoredApps,
  setKeepPeriod,
  setKeepSelectedText,
} from './keepApi';

export function KeepSettings() {
  const [period, setPeriod] = useState<KeepPeriod>('forever');
  const [selectedText, setSelectedText] = useState(false);
  const [apps, setApps] = useState<string[]>([]);
  const [newApp, setNewApp] = useState('');
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    let open = true;
    detach(readKeepPeriod().then((stored) => open && setPeriod(stored)));
    detach(readKeepSelectedText().then((stored) => open && setSelectedText(stored)));
    detach(readIgnoredApps().then((stored) => open && setApps(stored)));
    return () => {
      open = false;
    };
  }, []);

  // A change the core refused or could not store is said, not swallowed.
  const apply = (change: Promise<void>, then: () => void) =>
    change.then(
      () => {
        setProblem(null);
        then();
      },
      (failure: unknown) => setProblem(`Not saved: ${String(failure)}`),
    );

  const choosePeriod = (next: KeepPeriod) => void apply(setKeepPeriod(next), () => setPeriod(next));
  const toggleSelectedText = () => void apply(setKeepSelectedText(!selectedText), () => setSelectedText(!selectedText));
  const saveApps = (next: string[]) => void apply(setIgnoredApps(next), () => setApps(next));
  const addApp = () => {
    const name = newApp.trim();
    if (name === '') return;
    if (!apps.some((app) => app.toLowerCase() === name.toLowerCase())) saveApps([...apps, name]);
    setNewApp('');
  };

  return (
    <section className="settings-section-divided keep-settings">
      <div className="settings-row">
        <label className="settings-heading" htmlFor="keep-history-for">
          Keep history for
        </label>
        <select
          id="keep-history-for"
          className="input-field keep-period"
          value={period}
          onChange={(event) => choosePeriod(event.target.value as KeepPeriod)}
        >
          {KEEP_PERIODS.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      </div>
      <p className="settings-help">Older entries are removed, pinned ones kept</p>
      <SwitchRow id="keep-selected-text" label="Also keep selected text" on={selectedText} onToggle={toggleSelectedText} />
      <p className="settings-help">Text you select with the mouse joins the history, once it stops changing</p>
      <h3 className="settings-heading" id="ignored-apps-heading">
        Never keep copies from
      </h3>
      <ul className="ignored-apps" aria-labelledby="ignored-apps-heading">
        {apps.map((app) => (
          <li key={app} className="settings-row ignored-app">
            <span className="ignored-app-name">{app}</span>
            <button
              type="button"
              className="limit-save"
              aria-label={`Remove ${app}`}
              onClick={() => saveApps(apps.filter((other) => other !== app))}
            >
              Remove
            </button>
          </li>
        ))}
      </ul>
      <div className="settings-row">
        <input
          aria-label="Application to ignore"
          className="input-field"
          placeholder="Application name"
          autoComplete="off"
          value={newApp}
          onChange={(event) => setNewApp(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              addApp();
            }
          }}
        />
        <button type="button" className="limit-save" onClick={addApp}>
          Add
        </button>
      </div>
      {problem && (
        <p className="settings-help settings-error" role="alert">
          {problem}
        </p>
      )}
    </section>
  );
}
