import './search.css';
import type { ReactNode } from 'react';

/** [begin, end) in UTF-16 units of the text, as the core reports them. */
export type MarkRange = readonly [number, number];

/** The text with its matches marked; overlapping or stray ranges are skipped. */
export function Highlighted({ text, marks }: { text: string; marks: readonly MarkRange[] }) {
  const parts: ReactNode[] = [];
  let at = 0;
  for (const [begin, end] of marks) {
    if (begin < at || end <= begin || end > text.length) continue;
    if (begin > at) parts.push(text.slice(at, begin));
    parts.push(
      <mark key={begin} className="search-match">
        {text.slice(begin, end)}
      </mark>,
    );
    at = end;
  }
  if (at < text.length) parts.push(text.slice(at));
  return <>{parts}</>;
}

export interface MatchExcerpt {
  text: string;
  marks: MarkRange[];
}

function isMarkRange(value: unknown): value is MarkRange {
  return Array.isArray(value) && value.length === 2 && value.every((n) => typeof n === 'number');
}

/** Reads the core's excerpt JSON; null when absent or not understood. */
export function parseExcerpt(json: string | null | undefined): MatchExcerpt | null {
  if (!json) return null;
  try {
    const parsed: unknown = JSON.parse(json);
    if (typeof parsed !== 'object' || parsed === null) return null;
    const { text, marks } = parsed as { text?: unknown; marks?: unknown };
    if (typeof text !== 'string' || !Array.isArray(marks) || !marks.every(isMarkRange)) return null;
    return { text, marks: marks as MarkRange[] };
  } catch {
    return null;
  }
}

/** Reads the core's marks JSON ([[begin, end], ...]); empty when not understood. */
export function parseMarks(json: string | null | undefined): MarkRange[] {
  if (!json) return [];
  try {
    const parsed: unknown = JSON.parse(json);
    return Array.isArray(parsed) && parsed.every(isMarkRange) ? (parsed as MarkRange[]) : [];
  } catch {
    return [];
  }
}
