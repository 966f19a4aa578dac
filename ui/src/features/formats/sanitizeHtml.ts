// HTML from the clipboard is untrusted: the card shows it rendered, but
// only as formatting. It is parsed into an inert document (DOMParser runs no
// script and loads nothing) and rebuilt from an allow-list: known
// formatting elements, a few harmless attributes, a few style properties,
// pictures only when inline (data:). Everything else is dropped, with its
// content for elements that are code or embed something, without it (the
// text kept) for unknown wrappers. The page's content policy refuses
// scripts and loads as well; this keeps them out of the markup to begin with.

const KEPT_ELEMENTS = new Set([
  'a', 'abbr', 'b', 'bdi', 'bdo', 'blockquote', 'br', 'caption', 'cite', 'code', 'col', 'colgroup', 'dd', 'del',
  'dfn', 'div', 'dl', 'dt', 'em', 'figcaption', 'figure', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'hr', 'i', 'img',
  'ins', 'kbd', 'li', 'mark', 'ol', 'p', 'pre', 'q', 's', 'samp', 'small', 'span', 'strong', 'sub', 'sup',
  'table', 'tbody', 'td', 'tfoot', 'th', 'thead', 'tr', 'u', 'ul', 'var', 'font', 'center',
]);

/** Dropped with everything inside them. */
const DROPPED_WHOLE = new Set([
  'script', 'style', 'link', 'meta', 'base', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'svg',
  'math', 'template', 'noscript', 'form', 'input', 'button', 'select', 'textarea', 'audio', 'video', 'source',
  'track', 'canvas', 'portal', 'head', 'title',
]);

const KEPT_ATTRIBUTES = new Set(['colspan', 'rowspan', 'align', 'valign', 'dir', 'lang', 'width', 'height', 'alt', 'color', 'size', 'start', 'type', 'reversed']);

const KEPT_STYLE_PROPERTIES = [
  'color', 'background-color', 'font-weight', 'font-style', 'font-size', 'font-family', 'text-decoration',
  'text-decoration-line', 'text-align', 'vertical-align', 'white-space', 'border', 'border-collapse', 'padding',
  'margin', 'list-style-type',
];

const INLINE_PICTURE = /^data:image\/(png|jpeg|gif|webp|bmp);base64,[a-z0-9+/=\s]+$/i;

/** Anything that could make the style load or run something. */
const UNSAFE_STYLE_VALUE = /url\s*\(|expression\s*\(|@import|javascript:|\\/i;

function keptStyle(element: Element): string {
  const style = (element as HTMLElement).style;
  const parts: string[] = [];
  for (const property of KEPT_STYLE_PROPERTIES) {
    const value = style.getPropertyValue(property);
    if (value && !UNSAFE_STYLE_VALUE.test(value)) parts.push(`${property}: ${value}`);
  }
  return parts.join('; ');
}

function copyClean(source: Node, into: Node, document: Document): void {
  for (const child of Array.from(source.childNodes)) {
    if (child.nodeType === Node.TEXT_NODE) {
      into.appendChild(document.createTextNode(child.textContent ?? ''));
      continue;
    }
    if (child.nodeType !== Node.ELEMENT_NODE) continue; // comments, processing instructions
    const element = child as Element;
    const name = element.localName.toLowerCase();
    if (DROPPED_WHOLE.has(name) || element.namespaceURI !== 'http://www.w3.org/1999/xhtml') continue;
    if (!KEPT_ELEMENTS.has(name)) {
      copyClean(element, into, document);
      continue;
    }
    if (name === 'img' && !INLINE_PICTURE.test(element.getAttribute('src') ?? '')) continue;
    const clean = document.createElement(name);
    for (const attribute of Array.from(element.attributes)) {
      if (KEPT_ATTRIBUTES.has(attribute.name.toLowerCase())) clean.setAttribute(attribute.name, attribute.value);
    }
    if (name === 'img') clean.setAttribute('src', element.getAttribute('src') ?? '');
    const style = keptStyle(element);
    if (style !== '') clean.setAttribute('style', style);
    copyClean(element, clean, document);
    into.appendChild(clean);
  }
}

/** The formatting of `html` as safe markup: no scripts, handlers, links or loads. */
export function sanitizeHtml(html: string): string {
  const parsed = new DOMParser().parseFromString(html, 'text/html');
  const out = document.implementation.createHTMLDocument('');
  const container = out.createElement('div');
  copyClean(parsed.body, container, out);
  return container.innerHTML;
}
