import { useEffect, useState, type ReactNode } from 'react';
import { detach } from '../../lib/flow';
import type { ClipboardEntry, Snippet } from '../../lib/types';
import { altKeyLabel, deleteKeyLabel, keyHint } from '../../store/platform';
import { usePanelStore, type HoveredItem } from '../../store/panelStore';
import { Highlighted } from '../search/Highlighted';
import { ImageTextSection } from '../search/MatchPreview';
import { useMatchDetails } from '../search/useMatchDetails';
import { FilesPreview, HtmlPreview, useEntryHtml } from '../formats/FormatPreviews';
import { urisOf } from '../formats/fileList';
import { formatTimestamp } from './formatTimestamp';
import { MetaRow } from './MetaRow';

/** Reads back the whole content of a history row that the listing left out. */
export type ContentReader = (entry: ClipboardEntry) => Promise<string>;

/** Length in UTF-16 units, grouped the user's way: "1,234 characters". */
export function characterCount(text: string): string {
  return `${text.length.toLocaleString()} characters`;
}

function Key({ children }: { children: ReactNode }) {
  return <kbd className="kbd">{children}</kbd>;
}

/**
 * The entry's whole content: at once when the entry holds it, else (an image
 * or a long text row of the listing) once it has been read back; null until then.
 */
function useFullContent(entry: ClipboardEntry, readFullContent: ContentReader): string | null {
  const [read, setRead] = useState<{ entry: ClipboardEntry; content: string } | null>(null);
  useEffect(() => {
    if (!entry.content_omitted) return;
    let wanted = true;
    detach(
      readFullContent(entry).then((content) => {
        if (wanted) setRead({ entry, content });
      }),
    );
    return () => {
      wanted = false;
    };
  }, [entry, readFullContent]);
  if (!entry.content_omitted) return entry.content;
  return read?.entry === entry ? read.content : null;
}

export function HistoryPreview({ entry, readFullContent }: { entry: ClipboardEntry; readFullContent: ContentReader }) {
  const image = entry.content_type === 'image';
  const files = entry.content_type === 'files';
  const sized = entry.width !== undefined && entry.height !== undefined;
  const content = useFullContent(entry, readFullContent);
  const details = useMatchDetails(entry, usePanelStore((s) => s.searchQuery));
  const html = useEntryHtml(entry.id, entry.content_type === 'text');
  const kind = image ? 'Image' : files ? 'Files' : html !== null ? 'Formatted text' : 'Text';
  return (
    <>
      <div className="preview-body">
        {image ? (
          <div className="preview-image-box">
            {content !== null && <img src={`data:image/png;base64,${content}`} alt="clipboard image" />}
          </div>
        ) : files ? (
          content !== null && <FilesPreview content={content} />
        ) : html !== null ? (
          <HtmlPreview html={html} />
        ) : (
          <p className="preview-text">
            <Highlighted text={content ?? entry.preview ?? ''} marks={content !== null ? (details?.marks ?? []) : []} />
          </p>
        )}
        {image && <ImageTextSection details={details} />}
      </div>
      <div className="preview-facts">
        <MetaRow label="Type" value={kind} />
        {image && sized && <MetaRow label="Size" value={`${entry.width} × ${entry.height}`} />}
        {files && content !== null && <MetaRow label="Count" value={`${urisOf(content).length.toLocaleString()} files`} />}
        {!image && !files && content !== null && <MetaRow label="Length" value={characterCount(content)} />}
        <MetaRow label="Copied" value={formatTimestamp(entry.created_at)} />
        {entry.source_app && <MetaRow label="From" value={entry.source_app} />}
      </div>
      <div className="preview-hints">
        <p>
          Press <Key>{deleteKeyLabel}</Key> to delete.
        </p>
        <p>
          Press <Key>{keyHint(altKeyLabel, 'P')}</Key> to {entry.is_pinned ? 'unpin' : 'pin'}.
        </p>
        {(files || html !== null) && (
          <p>
            Press <Key>Ctrl+Shift+Enter</Key> to paste {files ? 'the paths as text' : 'the text alone'}.
          </p>
        )}
        {entry.source_app && (
          <p>
            Ignore this application ({entry.source_app}): press <Key>{keyHint(altKeyLabel, 'I')}</Key>.
          </p>
        )}
      </div>
    </>
  );
}

export function SnippetPreview({ snippet }: { snippet: Snippet }) {
  return (
    <>
      <div className="preview-snippet-header">
        <p className="preview-snippet-title">{snippet.title}</p>
        {snippet.category && <span className="badge">{snippet.category}</span>}
      </div>
      <div className="preview-snippet-body">
        <p className="preview-text">{snippet.content}</p>
      </div>
      <div className="preview-facts">
        <MetaRow label="Length" value={characterCount(snippet.content)} />
        <MetaRow label="Updated" value={formatTimestamp(snippet.updated_at)} />
        <MetaRow label="Created" value={formatTimestamp(snippet.created_at)} />
      </div>
      <div className="preview-hints">
        <p>
          Press <Key>{keyHint(altKeyLabel, 'E')}</Key> to edit.
        </p>
        <p>
          Press <Key>{deleteKeyLabel}</Key> to delete.
        </p>
      </div>
    </>
  );
}

export function PreviewContent({ item, readFullContent }: { item: HoveredItem | null; readFullContent: ContentReader }) {
  if (item?.type === 'clipboard') return <HistoryPreview entry={item.entry} readFullContent={readFullContent} />;
  if (item?.type === 'snippet') return <SnippetPreview snippet={item.snippet} />;
  return null;
}
