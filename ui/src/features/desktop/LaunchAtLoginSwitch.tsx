import { setLaunchAtLogin } from './desktopApi';
import { useDesktopFlag } from './desktopFlag';
import { useLaunchAtLoginProblem } from './launchAtLoginProblem';

/** The settings panel's "Start at login" switch; the core owns the setting. */
export function LaunchAtLoginSwitch() {
  const enabled = useDesktopFlag('launch_at_login');
  const [problem, showProblem] = useLaunchAtLoginProblem();
  return (
    <>
      <label className="settings-switch">
        <span>Start at login</span>
        <input
          type="checkbox"
          role="switch"
          aria-checked={enabled}
          checked={enabled}
          onChange={(event) => {
            setLaunchAtLogin(event.target.checked).catch((failure: unknown) => {
              console.error(failure);
              showProblem(String(failure));
            });
          }}
        />
      </label>
      {problem && (
        <p className="settings-help settings-error" role="alert">
          {problem}
        </p>
      )}
    </>
  );
}
