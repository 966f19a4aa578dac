// "Find text in images": the core reads the text in each captured image in
// the background so the search finds screenshots by their words. On unless
// turned off.
import { useEffect, useState } from 'react';
import { detach } from '../../lib/flow';
import { getSetting, setSetting } from '../settings/api';
import { FIND_TEXT_IN_IMAGES_KEY } from './api';
import { SwitchRow } from '../../components/SwitchRow';

export function FindTextInImagesSetting() {
  const [on, setOn] = useState(true);

  useEffect(() => {
    let open = true;
    detach(getSetting(FIND_TEXT_IN_IMAGES_KEY).then((stored) => open && setOn(stored !== 'false')));
    return () => {
      open = false;
    };
  }, []);

  const toggle = () => {
    const next = !on;
    detach(setSetting(FIND_TEXT_IN_IMAGES_KEY, next ? 'true' : 'false').then(() => setOn(next)));
  };

  return (
    <section className="settings-section-divided">
      <SwitchRow id="find-text-in-images" label="Find text in images" on={on} onToggle={toggle} />
      <p className="settings-help">Reads the text in copied images, in the background, so a search finds screenshots</p>
    </section>
  );
}
