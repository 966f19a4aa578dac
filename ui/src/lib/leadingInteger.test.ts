// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parseLeadingDecimal, parseLeadingInteger } from './leadingInteger';

describe('parseLeadingInteger', () => {
  it.each([
    ['500', 500],
    ['300abc', 300],
    ['12.5', 12],
    ['  42', 42],
    ['+7', 7],
    ['-5', -5],
    ['0x20', 32],
    ['0X1f', 31],
    ['-0x10', -16],
    ['0xg', null],
    ['abc', null],
    ['', null],
    ['   ', null],
    ['- 5', null],
  ])('%j → %s', (text, expected) => {
    expect(parseLeadingInteger(text)).toBe(expected);
  });
});

describe('parseLeadingDecimal', () => {
  it.each([
    ['20', 20],
    ['1e3', 1],
    ['12.7', 12],
    ['0x20', 0],
    [' -5', -5],
    ['abc', null],
    ['', null],
  ])('%j → %s', (text, expected) => {
    expect(parseLeadingDecimal(text)).toBe(expected);
  });
});
