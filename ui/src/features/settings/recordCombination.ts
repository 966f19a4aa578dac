// Turns the key press that the record button is waiting for into the text
// the core parses ("Ctrl+Alt+K", "Super+V"). The key is read from its
// position (event.code), so Shift or Alt do not turn "K" into "k" or "˚".
//
// Super is read from the modifier flags and also from the Super key's own
// press: on X the web view reports the Super key as "Super" (code "OSLeft")
// and then the next key with no modifier flag at all, so the recorder keeps
// track of a Super key held down itself (`held`). Ctrl, Alt and Shift come
// in the flags, and only from there: a WebDriver Meta press reads as "Alt".

const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'AltGraph', 'Meta', 'Super', 'Hyper', 'OS']);
const SUPER_KEYS = ['Meta', 'Super', 'Hyper', 'OS'];
const MODIFIER_CODES = /^(?:Control|Shift|Alt|Meta|OS|Super|Hyper)(?:Left|Right)?$/;

const NAMED_CODES: Record<string, string> = {
  Space: 'Space', Tab: 'Tab', Enter: 'Enter', Backspace: 'Backspace', Delete: 'Delete', Insert: 'Insert',
  Home: 'Home', End: 'End', PageUp: 'PageUp', PageDown: 'PageDown', ArrowUp: 'Up', ArrowDown: 'Down',
  ArrowLeft: 'Left', ArrowRight: 'Right', Escape: 'Escape', PrintScreen: 'Print', Backquote: '`', Minus: '-',
  Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\', Semicolon: ';', Quote: "'", Comma: ',',
  Period: '.', Slash: '/',
};

function keyName(code: string): string | null {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1] ?? null;
  const digit = /^(?:Digit|Numpad)([0-9])$/.exec(code);
  if (digit) return digit[1] ?? null;
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(code)) return code;
  return NAMED_CODES[code] ?? null;
}

export type Recorded =
  | { kind: 'combination'; text: string }
  | { kind: 'refused'; reason: string }
  | { kind: 'cancel' }
  | { kind: 'wait' };

export type RecordedKey = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'> &
  Partial<Pick<KeyboardEvent, 'getModifierState'>>;

const SUPER_CODES = /^(?:Meta|OS|Super|Hyper)(?:Left|Right)?$/;

/** True for the press of the Super key (by whatever name the web view gives it). */
export function isSuperKey(event: Pick<KeyboardEvent, 'key' | 'code'>): boolean {
  return SUPER_KEYS.includes(event.key) || SUPER_CODES.test(event.code);
}

/** True for the press of a modifier key alone (Ctrl, Shift, Alt, Super ...). */
export function isModifierKey(event: Pick<KeyboardEvent, 'key' | 'code'>): boolean {
  return MODIFIER_KEYS.has(event.key) || MODIFIER_CODES.test(event.code);
}

/**
 * What a key press means while recording: Escape alone cancels, a lone
 * modifier waits, a key that cannot be grabbed or a combination that would
 * take plain typing away is refused with the reason.
 */
export function recordCombination(event: RecordedKey, held: ReadonlySet<string> = new Set()): Recorded {
  const superHeld =
    event.metaKey || SUPER_KEYS.some((name) => held.has(name) || event.getModifierState?.(name) === true);
  const ctrl = event.ctrlKey;
  const alt = event.altKey;
  const shift = event.shiftKey;
  if (event.key === 'Escape' && !(ctrl || alt || shift || superHeld)) return { kind: 'cancel' };
  if (isModifierKey(event)) return { kind: 'wait' };
  const key = keyName(event.code);
  if (!key) {
    const shown = event.key.length === 1 ? `"${event.key}"` : event.key || event.code;
    return { kind: 'refused', reason: `${shown} can't be part of a shortcut: use a letter, a digit, F1–F24 or a named key such as Space` };
  }
  const parts = [ctrl && 'Ctrl', alt && 'Alt', shift && 'Shift', superHeld && 'Super', key].filter(Boolean);
  const text = parts.join('+');
  if (!(ctrl || alt || superHeld) && !/^F\d+$/.test(key)) {
    return { kind: 'refused', reason: `${text} can't be a shortcut: it needs Ctrl, Alt or Super, or else a function key, so that typing ${key} still types it` };
  }
  return { kind: 'combination', text };
}
