// "Paste after choosing": after an entry is chosen, the panel types the paste
// key into the window the user came from. On unless turned off; a database
// without the row (made before the setting existed) counts as on.
import { useEffect, useState } from 'react';
import { detach } from '../../lib/flow';
import { PASTE_AFTER_CHOOSING, pasteAfterChoosing } from '../../lib/pasteSetting';
import { setSetting } from './api';
import { readShortcut } from './shortcutApi';
import { SwitchRow } from '../../components/SwitchRow';

export function PasteSetting() {
  const [on, setOn] = useState(true);
  const [unavailable, setUnavailable] = useState<string | null>(null);

  useEffect(() => {
    let open = true;
    detach(pasteAfterChoosing().then((stored) => open && setOn(stored)));
    // The desktop may offer no way to type into other windows (some Wayland desktops).
    readShortcut().then(
      (state) => open && setUnavailable(state?.paste_unavailable ?? null),
      () => undefined,
    );
    return () => {
      open = false;
    };
  }, []);

  const toggle = () => {
    const next = !on;
    detach(setSetting(PASTE_AFTER_CHOOSING, next ? 'true' : 'false').then(() => setOn(next)));
  };

  return (
    <section className="settings-section-divided">
      <SwitchRow id="paste-after-choosing" label="Paste after choosing" on={on} onToggle={toggle} />
      {unavailable ? (
        <p className="settings-help settings-error" role="alert">
          {unavailable}
        </p>
      ) : (
        <p className="settings-help">Pastes the chosen entry into the window you came from (Shift+Enter only copies)</p>
      )}
    </section>
  );
}
