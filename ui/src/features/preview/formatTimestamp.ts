// Stored times come in two shapes: the database's local wall-clock text
// (YYYY-MM-DD HH:MM:SS, no zone) and, for records made since the page
// loaded, ISO 8601 UTC text.

// Made when a time is first shown, not as the page loads: building a date
// format loads the engine's locale data (a few MB the hidden panel would
// otherwise hold from its start).
let formatter: Intl.DateTimeFormat | undefined;
const shownFormat = (): Intl.DateTimeFormat =>
  (formatter ??= new Intl.DateTimeFormat(undefined, {
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  }));

const LOCAL_TEXT = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/;

export function parseTimestamp(text: string): Date {
  const local = LOCAL_TEXT.exec(text);
  if (local) {
    const [, y, mo, d, h, mi, s] = local.map(Number) as number[];
    return new Date(y!, mo! - 1, d!, h!, mi!, s!);
  }
  return new Date(text);
}

/** The time for people to read; text that is no time is shown as it is. */
export function formatTimestamp(text: string, format?: Intl.DateTimeFormat): string {
  const date = parseTimestamp(text);
  return Number.isNaN(date.getTime()) ? text : (format ?? shownFormat()).format(date);
}
