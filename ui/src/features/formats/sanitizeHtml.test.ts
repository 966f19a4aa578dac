import { describe, expect, it } from 'vitest';
import { sanitizeHtml } from './sanitizeHtml';

// What must never survive, whatever wraps it.
const HOSTILE: { name: string; html: string; never: RegExp }[] = [
  { name: 'a script element', html: '<p>hi<script>alert(1)</script></p>', never: /script|alert/i },
  { name: 'a script in an unknown wrapper', html: '<custom-x><script>alert(1)</script>text</custom-x>', never: /script|alert/i },
  { name: 'an event handler', html: '<b onclick="alert(1)" onmouseover="x()">bold</b>', never: /on\w+=|alert/i },
  { name: 'a handler on a picture that fails', html: '<img src="data:image/png;base64,AAAA" onerror="alert(1)">', never: /onerror|alert/i },
  { name: 'a remote picture', html: '<img src="https://tracker.example/p.gif">', never: /<img|tracker/i },
  { name: 'a picture by srcset', html: '<img srcset="https://x.example/a.png 2x" src="data:image/png;base64,AAAA">', never: /srcset|x\.example/i },
  { name: 'a style sheet link', html: '<link rel="stylesheet" href="https://x.example/s.css"><p>t</p>', never: /<link|x\.example/i },
  { name: 'a style element', html: '<style>@import url(https://x.example/s.css); body{}</style><p>t</p>', never: /<style|@import|x\.example/i },
  { name: 'a remote background in a style', html: '<p style="color: red; background: url(https://x.example/b.png)">t</p>', never: /url|x\.example/i },
  { name: 'a javascript link', html: '<a href="javascript:alert(1)">go</a>', never: /href|javascript/i },
  { name: 'an iframe', html: '<iframe src="https://x.example"></iframe><p>t</p>', never: /iframe|x\.example/i },
  { name: 'svg with a script', html: '<svg><script>alert(1)</script><image href="https://x.example/i.png"/></svg>', never: /svg|script|x\.example/i },
  { name: 'a meta refresh', html: '<meta http-equiv="refresh" content="0;url=https://x.example">', never: /meta|x\.example/i },
  { name: 'a form', html: '<form action="https://x.example"><input name="q"></form>', never: /form|input|x\.example/i },
  { name: 'a base element', html: '<base href="https://x.example/"><p>t</p>', never: /base|x\.example/i },
];

describe('sanitizeHtml', () => {
  it.each(HOSTILE)('removes $name', ({ html, never }) => {
    expect(sanitizeHtml(html)).not.toMatch(never);
  });

  it('keeps the formatting and the text', () => {
    const clean = sanitizeHtml(
      '<meta charset="utf-8"><b>bold</b> <i>italic</i> <span style="color: rgb(255, 0, 0); font-weight: 700">red</span>' +
        '<table><tbody><tr><td colspan="2">cell</td></tr></tbody></table><ul><li>one</li></ul>',
    );
    expect(clean).toContain('<b>bold</b>');
    expect(clean).toContain('<i>italic</i>');
    expect(clean).toMatch(/<span style="color: rgb\(255, 0, 0\); font-weight: 700;?">red<\/span>/);
    expect(clean).toContain('<td colspan="2">cell</td>');
    expect(clean).toContain('<li>one</li>');
  });

  it('keeps the text of unknown wrappers and inline pictures', () => {
    expect(sanitizeHtml('<custom-x>inside <em>it</em></custom-x>')).toBe('inside <em>it</em>');
    expect(sanitizeHtml('<img src="data:image/png;base64,iVBORw0KGgo=" alt="dot">')).toBe(
      '<img alt="dot" src="data:image/png;base64,iVBORw0KGgo=">',
    );
  });

  it('keeps a link text without its target', () => {
    expect(sanitizeHtml('<a href="https://example.org" target="_blank">site</a>')).toBe('<a>site</a>');
  });
});
