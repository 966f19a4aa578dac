import { useEffect } from 'react';

/**
 * A React hook: runs `task` once as the component mounts, then every
 * `everyMs` while the page is shown. While the panel is hidden nothing runs
 * (a hidden panel that woke every few seconds would keep the web process and
 * the core awake for what nobody sees); as it shows again the task runs at
 * once and the rhythm resumes. `task` should keep its identity between
 * renders (useCallback), or the rhythm restarts on every render.
 */
export function useRepeatWhileShown(task: () => void, everyMs: number): void {
  useEffect(() => {
    let timer: ReturnType<typeof setInterval> | undefined;
    const resume = () => {
      if (timer === undefined) timer = setInterval(task, everyMs);
    };
    const pause = () => {
      clearInterval(timer);
      timer = undefined;
    };
    const onVisibility = () => {
      if (document.visibilityState === 'hidden') {
        pause();
      } else if (timer === undefined) {
        task();
        resume();
      }
    };
    task();
    if (document.visibilityState !== 'hidden') resume();
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      pause();
    };
  }, [task, everyMs]);
}
