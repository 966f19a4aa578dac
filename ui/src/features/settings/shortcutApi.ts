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

/**
 * The value the settings are seeded with: it stands for the platform's
 * default combination (Super+V here), and the core reads it so.
 */
export const PLATFORM_DEFAULT_SETTING = 'CmdOrCtrl+Shift+V';

/** Back to the platform's default, stored as the seeded value so it follows the platform. */
export async function resetShortcut(): Promise<ShortcutState> {
  const state = await invoke<ShortcutState>('plugin:global-shortcut|register', { shortcut: PLATFORM_DEFAULT_SETTING });
  await setSetting('global_shortcut', PLATFORM_DEFAULT_SETTING);
  return state;
}

/**
 * While the recorder waits for a combination, the one in use is let go, so
 * pressing it records it (it would show or hide the panel instead). The
 * stored setting is not touched: a restart grabs it again.
 */
export function suspendShortcut(): Promise<ShortcutState> {
  return invoke<ShortcutState>('plugin:global-shortcut|unregister');
}

/** Grabs the combination in use again after a recording that changed nothing. */
export function resumeShortcut(shortcut: string | null): Promise<ShortcutState> {
  if (shortcut === null) return readShortcut();
  return invoke<ShortcutState>('plugin:global-shortcut|register', { shortcut });
}
