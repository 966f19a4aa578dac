/**
 * A settings row with a label and an on/off switch. The switch is a button
 * (role "switch") so Space and Enter both toggle it and the label names it.
 */
export function SwitchRow({ id, label, on, onToggle }: { id: string; label: string; on: boolean; onToggle: () => void }) {
  return (
    <div className="settings-row settings-switch-row">
      <label className="settings-heading" htmlFor={id}>
        {label}
      </label>
      <button id={id} type="button" role="switch" aria-checked={on} className={on ? 'switch is-on' : 'switch'} onClick={onToggle}>
        <span className="switch-knob" />
      </button>
    </div>
  );
}
