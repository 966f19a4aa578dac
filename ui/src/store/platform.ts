// The platform flag and the key names the page prints, fixed at load.

export interface KeyLabels {
  modKeyLabel: string;
  altKeyLabel: string;
  deleteKeyLabel: string;
}

export function isMacPlatform(platform: string): boolean {
  return platform.toUpperCase().includes('MAC');
}

export function keyLabelsFor(mac: boolean): KeyLabels {
  return mac
    ? { modKeyLabel: '⌘', altKeyLabel: '⌥', deleteKeyLabel: '⌥⌫' }
    : { modKeyLabel: 'Ctrl', altKeyLabel: 'Alt', deleteKeyLabel: 'Alt+Del' };
}

export const isMac = isMacPlatform(navigator.platform);
export const { modKeyLabel, altKeyLabel, deleteKeyLabel } = keyLabelsFor(isMac);

/**
 * A key hint: a modifier label and a key. The symbols of macOS run together
 * ("⌘F"); the words elsewhere take a plus ("Ctrl+F", "Alt+P"), as "Alt+Del" does.
 */
export function keyHint(label: string, key: string, mac: boolean = isMac): string {
  return mac ? `${label}${key}` : `${label}+${key}`;
}
