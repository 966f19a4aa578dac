// Sync as the page reaches it: the core's sync status and setup, and the
// local Syncthing through the core (the page never talks to Syncthing).
import { invoke } from '../../lib/ipc';

/** A device that writes to the sync folder, as this device has seen it. */
export interface SyncPeer {
  id: string;
  name: string;
  /** ISO-8601 time of its newest operation seen here. */
  last_activity: string | null;
  applied_through?: unknown;
  /** What went wrong reading its log (a damaged record skipped), if anything. */
  problem?: string | null;
}

/** The same object as `orvane sync status --json`. */
export interface SyncStatus {
  /** Empty or null: sync is off. */
  folder: string | null;
  device: { id: string; name: string } | null;
  devices: SyncPeer[];
  last_error: string | null;
  key_store: 'keyring' | 'file' | null;
}

export type SetupAnswer = { ok: true } | { ok: false; error: string };

/** A device the local Syncthing knows, and whether it is connected now. */
export interface SyncthingDevice {
  id: string;
  name: string;
  connected: boolean;
  paused: boolean;
  address: string;
  shares_folder: boolean;
}

export interface SyncthingDevices {
  this_device: { id: string; name: string };
  devices: SyncthingDevice[];
  /** The Syncthing folder at the sync folder's path, if it has one. */
  folder: { id: string; path: string } | null;
}

export interface SharedFolder {
  folder_id: string;
  path: string;
  added: boolean;
  devices: string[];
}

export function getSyncStatus(): Promise<SyncStatus> {
  return invoke<SyncStatus>('get_sync_status');
}

export function setupSync(setup: { folder: string; passphrase: string; name: string }): Promise<SetupAnswer> {
  return invoke<SetupAnswer>('setup_sync', setup);
}

export function addSyncFolderToSyncthing(folder: string): Promise<SharedFolder> {
  return invoke<SharedFolder>('add_sync_folder_to_syncthing', { folder });
}

export function getSyncthingDevices(folder: string | null): Promise<SyncthingDevices> {
  return invoke<SyncthingDevices>('get_syncthing_devices', folder ? { folder } : {});
}
