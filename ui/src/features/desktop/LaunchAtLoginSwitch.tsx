import { detach } from '../../lib/flow';
import { setLaunchAtLogin } from './desktopApi';
import { useDesktopFlag } from './desktopFlag';

/** The settings panel's "Start at login" switch; the core owns the setting. */
export function LaunchAtLoginSwitch() {
  const enabled = useDesktopFlag('launch_at_login');
  return (
    <label className="settings-switch">
      <span>Start at login</span>
      <input
        type="checkbox"
        role="switch"
        aria-checked={enabled}
        checked={enabled}
        onChange={(event) => detach(setLaunchAtLogin(event.target.checked))}
      />
    </label>
  );
}
