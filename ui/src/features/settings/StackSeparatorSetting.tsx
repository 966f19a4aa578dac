// "Between stacked entries": what goes between two entries of a paste stack
// when it is pasted. A newline unless chosen otherwise; a space, a tab,
// nothing, or a text of the user's (kept as typed: "\n" typed there is a
// backslash and an n).
import { useEffect, useState } from 'react';
import { detach } from '../../lib/flow';
import { PASTE_STACK_SEPARATOR, stackSeparator } from '../../lib/stackSeparator';
import { setSetting } from './api';

type Choice = 'newline' | 'space' | 'tab' | 'nothing' | 'custom';

const PRESETS: ReadonlyArray<[Exclude<Choice, 'custom'>, string, string]> = [
  ['newline', '\n', 'Newline'],
  ['space', ' ', 'Space'],
  ['tab', '\t', 'Tab'],
  ['nothing', '', 'Nothing'],
];

export function separatorChoice(stored: string): Choice {
  return PRESETS.find(([, text]) => text === stored)?.[0] ?? 'custom';
}

export function StackSeparatorSetting() {
  const [choice, setChoice] = useState<Choice>('newline');
  const [custom, setCustom] = useState('');

  useEffect(() => {
    let open = true;
    detach(
      stackSeparator().then((stored) => {
        if (!open) return;
        const chosen = separatorChoice(stored);
        setChoice(chosen);
        if (chosen === 'custom') setCustom(stored);
      }),
    );
    return () => {
      open = false;
    };
  }, []);

  const choose = (next: Choice) => {
    setChoice(next);
    // A custom text is stored once there is one to store.
    const text = next === 'custom' ? custom : PRESETS.find(([id]) => id === next)?.[1];
    if (text !== undefined && (next !== 'custom' || text !== '')) detach(setSetting(PASTE_STACK_SEPARATOR, text));
  };

  const type = (text: string) => {
    setCustom(text);
    detach(setSetting(PASTE_STACK_SEPARATOR, text));
  };

  return (
    <section className="settings-section-divided">
      <label className="settings-heading" htmlFor="stack-separator">
        Between stacked entries
      </label>
      <div className="settings-row">
        <select
          id="stack-separator"
          name="paste_stack_separator"
          className="input-field"
          value={choice}
          onChange={(event) => choose(event.target.value as Choice)}
        >
          {PRESETS.map(([id, , label]) => (
            <option key={id} value={id}>
              {label}
            </option>
          ))}
          <option value="custom">Custom text</option>
        </select>
        {choice === 'custom' && (
          <input
            aria-label="Custom text between stacked entries"
            className="input-field"
            autoComplete="off"
            spellCheck={false}
            value={custom}
            onChange={(event) => type(event.target.value)}
          />
        )}
      </div>
      <p className="settings-help">Ctrl+Enter or Ctrl+click stacks rows; Enter pastes them in that order</p>
    </section>
  );
}
