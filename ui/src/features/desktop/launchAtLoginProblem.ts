// Why "Start at login" is not as last asked: the core stores the reason when
// the autostart entry cannot be written or removed (at start), and a change
// asked from the page that fails answers with it.
import { useCallback, useEffect, useState } from 'react';
import { getDatabase } from '../../lib/database';
import { detach } from '../../lib/flow';
import { onLaunchAtLoginChanged } from './desktopApi';

export const LAUNCH_AT_LOGIN_PROBLEM = 'launch_at_login_problem';

async function readProblem(): Promise<string | null> {
  const db = await getDatabase();
  const rows = await db.select<{ value: string }>('SELECT value FROM settings WHERE key = $1', [LAUNCH_AT_LOGIN_PROBLEM]);
  const stored = rows[0]?.value;
  return stored ? stored : null;
}

/** The reason to show under the switch (null when there is none), and a way to show a failed change's. */
export function useLaunchAtLoginProblem(): [string | null, (problem: string | null) => void] {
  const [problem, setProblem] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    let stop: (() => void) | undefined;
    // A change that went through is the truth now: the reason is over.
    detach(
      onLaunchAtLoginChanged(() => {
        if (live) setProblem(null);
      }).then((unlisten) => {
        if (live) stop = unlisten;
        else unlisten();
      }),
    );
    detach(
      readProblem().then((stored) => {
        if (live && stored) setProblem(stored);
      }),
    );
    return () => {
      live = false;
      stop?.();
    };
  }, []);
  return [problem, useCallback((next: string | null) => setProblem(next), [])];
}
