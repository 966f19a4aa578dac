const HEX_PREFIX = /^0[xX]/;

/**
 * The integer a text begins with: leading blanks skipped, an optional sign,
 * then decimal digits, or hexadecimal ones after 0x or 0X. Null when the
 * text does not begin with a number. "300abc" → 300, "12.5" → 12, "0x20" → 32.
 */
export function parseLeadingInteger(text: string): number | null {
  const trimmed = text.trimStart();
  const negative = trimmed.startsWith('-');
  const unsigned = /^[+-]/.test(trimmed) ? trimmed.slice(1) : trimmed;
  // Once the text says 0x, only hexadecimal digits may follow: "0xg" is no number.
  const hex = HEX_PREFIX.test(unsigned);
  const digits = hex ? /^[0-9a-fA-F]+/.exec(unsigned.slice(2)) : /^[0-9]+/.exec(unsigned);
  if (!digits) return null;
  const magnitude = Number.parseInt(digits[0], hex ? 16 : 10);
  return negative ? -magnitude : magnitude;
}

/** Decimal digits only: what the settings panel accepts for the limit. */
export function parseLeadingDecimal(text: string): number | null {
  const match = /^[+-]?[0-9]+/.exec(text.trimStart());
  return match ? Number.parseInt(match[0], 10) : null;
}
