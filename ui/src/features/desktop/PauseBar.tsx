import { detach } from '../../lib/flow';
import { setCapturePaused } from './desktopApi';
import { useDesktopFlag } from './desktopFlag';

/** A slim bar at the top of the panel while capture is paused. */
export function PauseBar() {
  const paused = useDesktopFlag('capture_paused');
  if (!paused) return null;
  return (
    <div className="pause-bar" role="status">
      <span>Capture paused</span>
      <button type="button" className="pause-bar-resume" onClick={() => detach(setCapturePaused(false))}>
        Resume
      </button>
    </div>
  );
}
