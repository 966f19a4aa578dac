// The settings' "Sync" section: the sync folder, the passphrase (typed once
// per device, never shown again), this device's name, the devices that write
// to the folder with their last activity, the local Syncthing's devices and
// whether they are connected, and every error in words.
import { type FormEvent, useCallback, useEffect, useRef, useState } from 'react';
import { useRepeatWhileShown } from '../../hooks/repeatWhileShown';
import { lastActivityText } from './lastActivity';
import {
  addSyncFolderToSyncthing,
  getSyncStatus,
  getSyncthingDevices,
  setupSync,
  type SyncStatus,
  type SyncthingDevices,
} from './syncApi';

/** How often the open section asks again (devices come and go). */
export const SYNC_REFRESH_MS = 5000;

const NO_SYNC: SyncStatus = { folder: null, device: null, devices: [], last_error: null, key_store: null };

const message = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

function connectionText(device: { connected: boolean; paused: boolean }): string {
  if (device.paused) return 'paused';
  return device.connected ? 'connected' : 'not connected';
}

export function SyncSettings() {
  const [status, setStatus] = useState<SyncStatus | null>(null);
  const [statusError, setStatusError] = useState<string | null>(null);
  const [editing, setEditing] = useState(false);
  const [folder, setFolder] = useState('');
  const [name, setName] = useState('');
  const [passphrase, setPassphrase] = useState('');
  const [setupError, setSetupError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [syncthing, setSyncthing] = useState<SyncthingDevices | null>(null);
  const [syncthingError, setSyncthingError] = useState<string | null>(null);
  const [shareNote, setShareNote] = useState<string | null>(null);
  const open = useRef(true);

  const refresh = useCallback(async () => {
    let current: SyncStatus;
    try {
      // A core that answers nothing has no sync set up.
      current = (await getSyncStatus()) ?? NO_SYNC;
    } catch (failure) {
      console.error(failure);
      if (open.current) setStatusError(message(failure));
      return;
    }
    if (!open.current) return;
    setStatus(current);
    setStatusError(null);
    if (!current.folder) return;
    try {
      const devices = await getSyncthingDevices(current.folder);
      if (!open.current) return;
      setSyncthing(devices);
      setSyncthingError(null);
    } catch (failure) {
      console.error(failure);
      if (!open.current) return;
      setSyncthing(null);
      setSyncthingError(message(failure));
    }
  }, []);

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);
  const refreshNow = useCallback(() => void refresh(), [refresh]);
  useRepeatWhileShown(refreshNow, SYNC_REFRESH_MS);

  const startEditing = () => {
    setFolder(status?.folder ?? '');
    setName(status?.device?.name ?? '');
    setSetupError(null);
    setEditing(true);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const typed = passphrase;
    // The passphrase leaves the field whatever happens: it is never shown again.
    setPassphrase('');
    if (!folder.trim()) {
      setSetupError('Choose the folder to sync through.');
      return;
    }
    if (!typed) {
      setSetupError('Type the sync passphrase (the same on every device).');
      return;
    }
    setBusy(true);
    setSetupError(null);
    try {
      const answer = await setupSync({ folder: folder.trim(), passphrase: typed, name: name.trim() });
      if (!open.current) return;
      if (answer.ok) {
        setEditing(false);
        await refresh();
      } else {
        setSetupError(answer.error);
      }
    } catch (failure) {
      console.error(failure);
      if (open.current) setSetupError(message(failure));
    } finally {
      if (open.current) setBusy(false);
    }
  };

  const share = async () => {
    if (!status?.folder) return;
    setShareNote(null);
    try {
      const shared = await addSyncFolderToSyncthing(status.folder);
      if (!open.current) return;
      const count = shared.devices.length;
      setShareNote(`Syncthing shares the folder with ${count} ${count === 1 ? 'device' : 'devices'}.`);
      setSyncthingError(null);
      await refresh();
    } catch (failure) {
      console.error(failure);
      if (open.current) setSyncthingError(message(failure));
    }
  };

  const on = Boolean(status?.folder);
  const showForm = status !== null && (!on || editing);
  const unshared = syncthing !== null && (syncthing.folder === null || syncthing.devices.some((d) => !d.shares_folder));

  return (
    <section className="settings-section-divided sync-settings" aria-labelledby="sync-heading">
      <h2 id="sync-heading" className="settings-heading settings-heading-sync">
        Sync
      </h2>
      {statusError && (
        <p className="settings-help settings-error" role="alert">
          {statusError}
        </p>
      )}
      {status === null && !statusError && <p className="settings-help">Reading the sync state…</p>}

      {on && !editing && status && (
        <dl className="sync-facts">
          <dt>Folder</dt>
          <dd className="sync-folder">{status.folder}</dd>
          <dt>This device</dt>
          <dd className="sync-device-name">{status.device?.name || 'unnamed'}</dd>
          <dt>Key kept in</dt>
          <dd>{status.key_store === 'keyring' ? 'your keyring' : 'a file only you can read'}</dd>
        </dl>
      )}
      {on && !editing && status?.last_error && (
        <p className="settings-help settings-error sync-last-error" role="alert">
          {status.last_error}
        </p>
      )}
      {on && !editing && status && (
        <div className="sync-peers">
          <h3 className="sync-subheading">Devices seen</h3>
          {(status.devices ?? []).length === 0 ? (
            <p className="settings-help">No other device has written to the folder yet.</p>
          ) : (
            <ul aria-label="Devices seen">
              {(status.devices ?? []).map((peer) => (
                <li key={peer.id} className="sync-peer-item">
                  <div className="sync-peer">
                    <span className="sync-peer-name">{peer.name || peer.id}</span>
                    <span className="sync-peer-activity">{lastActivityText(peer.last_activity)}</span>
                  </div>
                  {peer.problem && (
                    <p className="settings-help settings-error" role="alert">
                      {peer.problem}
                    </p>
                  )}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {on && !editing && (
        <div className="sync-syncthing">
          <h3 className="sync-subheading">Syncthing</h3>
          {syncthingError && (
            <p className="settings-help settings-error" role="alert">
              {syncthingError}
            </p>
          )}
          {syncthing && syncthing.devices.length === 0 && (
            <p className="settings-help">Syncthing knows no other device yet: add your other machines in Syncthing.</p>
          )}
          {syncthing && syncthing.devices.length > 0 && (
            <ul aria-label="Syncthing devices">
              {syncthing.devices.map((device) => (
                <li key={device.id} className={device.connected ? 'sync-peer is-connected' : 'sync-peer'}>
                  <span className="sync-peer-name">{device.name || device.id.slice(0, 7)}</span>
                  <span className="sync-peer-activity">{connectionText(device)}</span>
                </li>
              ))}
            </ul>
          )}
          {syncthing?.folder === null && <p className="settings-help">Syncthing does not share this folder yet.</p>}
          {shareNote && (
            <p className="settings-help" role="status">
              {shareNote}
            </p>
          )}
          <div className="settings-row">
            {(unshared || syncthingError) && (
              <button type="button" className="limit-save" onClick={() => void share()}>
                Add folder to Syncthing
              </button>
            )}
            <button type="button" className="sync-change" onClick={startEditing}>
              Change…
            </button>
          </div>
        </div>
      )}

      {showForm && (
        <form className="sync-form" onSubmit={(event) => void submit(event)}>
          <label className="sync-label" htmlFor="sync-folder">
            Folder
          </label>
          <input
            id="sync-folder"
            name="sync_folder"
            className="input-field"
            autoComplete="off"
            placeholder="/home/you/Sync/orvane"
            value={folder}
            onChange={(event) => setFolder(event.target.value)}
          />
          <label className="sync-label" htmlFor="sync-device-name">
            This device's name
          </label>
          <input
            id="sync-device-name"
            name="sync_device_name"
            className="input-field"
            autoComplete="off"
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
          <label className="sync-label" htmlFor="sync-passphrase">
            Passphrase
          </label>
          <input
            id="sync-passphrase"
            name="sync_passphrase"
            type="password"
            className="input-field"
            autoComplete="new-password"
            value={passphrase}
            onChange={(event) => setPassphrase(event.target.value)}
          />
          {setupError && (
            <p className="settings-help settings-error" role="alert">
              {setupError}
            </p>
          )}
          <div className="settings-row">
            <button type="submit" className="limit-save" disabled={busy}>
              {busy ? 'Starting…' : 'Start sync'}
            </button>
            {editing && (
              <button type="button" className="sync-change" onClick={() => setEditing(false)}>
                Cancel
              </button>
            )}
          </div>
          <p className="settings-help">
            The same passphrase on every device; it encrypts everything in the folder and is not shown again.
          </p>
        </form>
      )}
    </section>
  );
}
