// The system-wide shortcut as the core holds it. Changing it goes through the
// core first (it may be refused: another application holds the combination),
// and only a granted combination is written to the settings.
import { invoke } from '../../lib/ipc';
import { setSetting } from './api';

export interface ShortcutState {
  /** "Super+V", or null when turned off. */
  shortcut: string | null;
  registered: boolean;
  /** Why the stored combination could not be registered at start. */
  error: string | null;
  /** Where the desktop binds the shortcut (a Wayland portal): the trigger it reports. */
  desktop_trigger?: string;
  /** Where no portal binds it: the line to add to the compositor's configuration. */
  compositor_line?: string;
  /** Why choosing an entry only copies it on this desktop. */
  paste_unavailable?: string;
}

export function readShortcut(): Promise<ShortcutState> {
  return invoke<ShortcutState>('plugin:global-shortcut|is_registered');
}

/** Registers `combination` at once and stores it; rejects with the core's message. */
export async function changeShortcut(combination: string): Promise<ShortcutState> {
  const state = await invoke<ShortcutState>('plugin:global-shortcut|register', { shortcut: combination });
  await setSetting('global_shortcut', state.shortcut ?? combination);
  return state;
}

/** An empty stored value means turned off. */
export async function turnShortcutOff(): Promise<ShortcutState> {
  const state = await invoke<ShortcutState>('plugin:global-shortcut|unregister');
  await setSetting('global_shortcut', '');
  return state;
}
