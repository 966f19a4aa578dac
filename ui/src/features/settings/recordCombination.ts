// Turns the key press that the record button is waiting for into the text
// the core parses ("Ctrl+Alt+K", "Super+V"). The key is read from its
// position (event.code), so Shift or Alt do not turn "K" into "k" or "˚".

const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'AltGraph', 'Meta', 'Super', 'Hyper', 'OS']);

const NAMED_CODES: Record<string, string> = {
  Space: 'Space', Tab: 'Tab', Enter: 'Enter', Backspace: 'Backspace', Delete: 'Delete', Insert: 'Insert',
  Home: 'Home', End: 'End', PageUp: 'PageUp', PageDown: 'PageDown', ArrowUp: 'Up', ArrowDown: 'Down',
  ArrowLeft: 'Left', ArrowRight: 'Right', Backquote: '`', Minus: '-', Equal: '=', BracketLeft: '[',
  BracketRight: ']', Backslash: '\\', Semicolon: ';', Quote: "'", Comma: ',', Period: '.', Slash: '/',
};

function keyName(code: string): string | null {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1] ?? null;
  const digit = /^(?:Digit|Numpad)([0-9])$/.exec(code);
  if (digit) return digit[1] ?? null;
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(code)) return code;
  return NAMED_CODES[code] ?? null;
}

export type Recorded = { kind: 'combination'; text: string } | { kind: 'cancel' } | { kind: 'wait' };

/** What a key press means while recording: Escape alone cancels, a lone modifier waits. */
export function recordCombination(event: Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>): Recorded {
  const modified = event.ctrlKey || event.altKey || event.shiftKey || event.metaKey;
  if (event.key === 'Escape' && !modified) return { kind: 'cancel' };
  if (MODIFIER_KEYS.has(event.key)) return { kind: 'wait' };
  const key = keyName(event.code);
  if (!key) return { kind: 'wait' };
  const parts = [
    event.ctrlKey && 'Ctrl',
    event.altKey && 'Alt',
    event.shiftKey && 'Shift',
    event.metaKey && 'Super',
    key,
  ].filter(Boolean);
  return { kind: 'combination', text: parts.join('+') };
}
