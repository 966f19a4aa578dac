// A desktop setting as the page shows it: read once, then kept in step with
// the core's announcements (the tray menu changes them too).
import { useEffect, useState } from 'react';
import { detach } from '../../lib/flow';
import { onCapturePausedChanged, onLaunchAtLoginChanged, readFlag } from './desktopApi';

export function useDesktopFlag(key: 'capture_paused' | 'launch_at_login'): boolean {
  const [value, setValue] = useState(false);
  useEffect(() => {
    let live = true;
    // An announcement is newer than any read begun before it: a read that
    // answers late must not undo it.
    let announced = false;
    let stop: (() => void) | undefined;
    const subscribe = key === 'capture_paused' ? onCapturePausedChanged : onLaunchAtLoginChanged;
    detach(
      subscribe((next) => {
        announced = true;
        if (live) setValue(next);
      }).then((unlisten) => {
        if (live) stop = unlisten;
        else unlisten();
      }),
    );
    detach(
      readFlag(key).then((stored) => {
        if (live && !announced) setValue(stored);
      }),
    );
    return () => {
      live = false;
      stop?.();
    };
  }, [key]);
  return value;
}
