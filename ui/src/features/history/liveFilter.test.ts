// @vitest-environment node
import { expect, it } from 'vitest';
import { matchesLiveFilter } from './liveFilter';

const text = (content: string) => ({ content, content_type: 'text', preview: null, content_hash: 'h' });
const files = {
  content: 'file:///home/me/Quarterly%20Report.pdf',
  content_type: 'files',
  preview: 'Quarterly Report.pdf',
  content_hash: 'f',
};
const image = { content: 'iVBORabc', content_type: 'image', preview: null, content_hash: 'i', width: 2, height: 2 };

it.each([
  ['no search lists text', text('Hello'), '', true],
  ['no search lists images', image, '', true],
  ['blanks only count as no filter here', image, '   ', true],
  ['case-blind match', text('Hello World'), 'WORLD', true],
  ['surrounding blanks are trimmed', text('Hello World'), '  world  ', true],
  ['non-ASCII letters are lower-cased too (LIKE would not)', text('ÉTÉ'), 'été', true],
  ['inner blanks are kept', text('HelloWorld'), 'hello world', false],
  ['no match', text('Hello'), 'bye', false],
  ['images never match a search', image, 'ivbor', false],
  ['% is a literal here (LIKE would take it as a wildcard)', text('50x'), '50%', false],
  ['files match by their names', files, 'quarterly report', true],
  ['files never match by their URIs', files, '%20', false],
])('%s', (_, capture, query, expected) => {
  expect(matchesLiveFilter(capture, query)).toBe(expected);
});

it.each([
  ['all', true],
  ['text', false],
  ['image', false],
  ['link', false],
] as const)('a files capture is listed under %s: %s', (kind, expected) => {
  expect(matchesLiveFilter(files, '', kind)).toBe(expected);
});
