// The card's views of the kinds beyond plain text: a formatted text shown
// with its formatting (sanitised), a copy of files as its paths, each said
// to exist or not (the core looks the names up; no file is read).
import './formats.css';
import { useEffect, useMemo, useState } from 'react';
import { detach } from '../../lib/flow';
import { pathsExist, readEntryHtml } from './entryFormats';
import { localPath, urisOf } from './fileList';
import { sanitizeHtml } from './sanitizeHtml';

/** The entry's HTML, once read; null while unread or when it has none. */
export function useEntryHtml(entryId: number, wanted: boolean): string | null {
  const [read, setRead] = useState<{ id: number; html: string | null } | null>(null);
  useEffect(() => {
    if (!wanted) return;
    let current = true;
    detach(
      readEntryHtml(entryId).then((html) => {
        if (current) setRead({ id: entryId, html });
      }),
    );
    return () => {
      current = false;
    };
  }, [entryId, wanted]);
  return read?.id === entryId ? read.html : null;
}

export function HtmlPreview({ html }: { html: string }) {
  const clean = useMemo(() => sanitizeHtml(html), [html]);
  // Sanitised above: only formatting elements and inline pictures remain.
  return <div className="preview-html" data-testid="preview-html" dangerouslySetInnerHTML={{ __html: clean }} />;
}

export function FilesPreview({ content }: { content: string }) {
  const paths = useMemo(() => urisOf(content).map((uri) => localPath(uri) ?? uri), [content]);
  const [existing, setExisting] = useState<{ content: string; exists: boolean[] } | null>(null);
  useEffect(() => {
    let current = true;
    detach(
      pathsExist(paths).then((exists) => {
        if (current) setExisting({ content, exists });
      }),
    );
    return () => {
      current = false;
    };
  }, [content, paths]);
  const exists = existing?.content === content ? existing.exists : null;
  return (
    <ul className="preview-files" aria-label="Files">
      {paths.map((path, i) => {
        const gone = exists !== null && exists[i] === false;
        return (
          <li key={`${i}:${path}`} className={gone ? 'preview-file preview-file-gone' : 'preview-file'}>
            <span>{path}</span>
            {exists !== null && <span className="preview-file-state">{gone ? 'missing' : 'exists'}</span>}
          </li>
        );
      })}
    </ul>
  );
}
