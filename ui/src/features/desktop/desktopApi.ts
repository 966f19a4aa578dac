// The core's desktop settings and the window shape, as the page reaches them.
import { getDatabase } from '../../lib/database';
import { invoke, listen } from '../../lib/ipc';

export const CAPTURE_PAUSED_EVENT = 'capture-paused-changed';
export const LAUNCH_AT_LOGIN_EVENT = 'launch-at-login-changed';

export interface ShapeRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The core stores the setting, applies it and announces the change. */
export async function setCapturePaused(paused: boolean): Promise<void> {
  await invoke<null>('set_capture_paused', { paused });
}

export async function setLaunchAtLogin(enabled: boolean): Promise<void> {
  await invoke<null>('set_launch_at_login', { enabled });
}

export async function reportWindowShape(rects: ShapeRect[]): Promise<void> {
  await invoke<null>('set_window_shape', { rects });
}

/** The stored value; the core writes these rows, the page only reads them. */
export async function readFlag(key: 'capture_paused' | 'launch_at_login'): Promise<boolean> {
  const db = await getDatabase();
  const rows = await db.select<{ value: string }>('SELECT value FROM settings WHERE key = $1', [key]);
  return rows[0]?.value === 'true';
}

export function onCapturePausedChanged(handler: (paused: boolean) => void): Promise<() => void> {
  return listen<{ paused: boolean }>(CAPTURE_PAUSED_EVENT, ({ payload }) => handler(payload.paused));
}

export function onLaunchAtLoginChanged(handler: (enabled: boolean) => void): Promise<() => void> {
  return listen<{ enabled: boolean }>(LAUNCH_AT_LOGIN_EVENT, ({ payload }) => handler(payload.enabled));
}
