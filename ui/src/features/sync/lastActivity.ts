// "Last activity" of a device as a person reads it: how long ago, or the
// date once it is more than a day old.

export function lastActivityText(iso: string | null | undefined, now: Date = new Date()): string {
  if (!iso) return 'no activity yet';
  const then = new Date(iso);
  if (Number.isNaN(then.getTime())) return 'no activity yet';
  const seconds = Math.round((now.getTime() - then.getTime()) / 1000);
  // A clock a little ahead of ours is still "just now".
  if (seconds < 60) return 'just now';
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} h ago`;
  return then.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}
