import { memo } from 'react';
import { BinIcon, BookmarkIcon, FileIcon, PinFilledIcon, PinOutlineIcon } from '../../components/icons';
import { ItemRow, RowAction } from '../../components/ItemRow';
import { detach } from '../../lib/flow';
import { showToast } from '../../lib/toast';
import type { ClipboardEntry } from '../../lib/types';
import { panelActions } from '../../store/panelStore';
import { Highlighted, parseExcerpt } from '../search/Highlighted';
import { toggleClipboardPin } from './api';
import { deleteEntryUndoably } from './undoableDelete';
import { copyEntryBack } from './copyEntryBack';
import { readListedContent } from './keptContent';

/** Stores a content as a new snippet; the panel hands it in. */
export type SaveToSnippets = (content: string) => Promise<void>;

interface HistoryRowProps {
  entry: ClipboardEntry;
  /** The row's position in the list. */
  index: number;
  /** The list's current row. */
  current?: boolean;
  saveToSnippets: SaveToSnippets;
}

function Thumbnail({ preview }: { preview: string | null }) {
  return (
    <span className="row-thumb">
      {preview ? <img src={`data:image/png;base64,${preview}`} alt="" draggable={false} /> : <span className="img-placeholder row-thumb-empty" />}
    </span>
  );
}

function Label({ entry }: { entry: ClipboardEntry }) {
  // During a search: the part around the first match, the matches marked.
  const excerpt = parseExcerpt(entry.match_excerpt);
  if (entry.content_type === 'image') {
    const sized = entry.width !== undefined && entry.height !== undefined;
    return (
      <span className="row-label">
        Image
        {sized && <span className="row-label-size">{`${entry.width}×${entry.height}`}</span>}
        {excerpt && (
          <span className="row-label-excerpt">
            <Highlighted text={excerpt.text} marks={excerpt.marks} />
          </span>
        )}
      </span>
    );
  }
  if (entry.content_type === 'files') {
    // The names, which the preview holds one a line (in an excerpt a line
    // end becomes one space, so the marks keep their places).
    const names = (entry.preview ?? '').split('\n').filter((name) => name !== '');
    return (
      <span className="row-label row-label-text row-label-files">
        <FileIcon size={13} className="row-label-icon" />
        {excerpt ? <Highlighted text={excerpt.text.replace(/\n/g, '\u2002')} marks={excerpt.marks} /> : names.join(', ')}
        {names.length > 1 && <span className="row-label-size">{`${names.length} files`}</span>}
      </span>
    );
  }
  if (excerpt) {
    return (
      <span className="row-label row-label-text">
        <Highlighted text={excerpt.text} marks={excerpt.marks} />
      </span>
    );
  }
  return <span className="row-label row-label-text">{entry.preview || entry.content}</span>;
}

export const HistoryRow = memo(function HistoryRow({ entry, saveToSnippets, index, current = false }: HistoryRowProps) {
  const pinned = Boolean(entry.is_pinned);

  const togglePin = () => detach(toggleClipboardPin(entry.id).then(() => panelActions().toggleEntryPin(entry.id)));

  const save = () =>
    detach(
      readListedContent(entry)
        .then(saveToSnippets)
        .then(() => showToast('Saved to Snippets')),
    );

  const remove = () => deleteEntryUndoably(entry);

  const actions = (
    <>
      <RowAction label={pinned ? 'Unpin' : 'Pin'} className={pinned ? 'action-btn action-btn-pinned' : 'action-btn'} onClick={togglePin}>
        <PinOutlineIcon size={13} />
      </RowAction>
      <RowAction label="Save to Snippets" className="action-btn action-btn-accent" onClick={save}>
        <BookmarkIcon size={13} />
      </RowAction>
      <RowAction label="Delete" className="action-btn action-btn-danger" onClick={remove}>
        <BinIcon size={13} />
      </RowAction>
    </>
  );

  return (
    <ItemRow
      item={{ type: 'clipboard', entry }}
      index={index}
      current={current}
      onActivate={(withShift, textAlone = false) =>
        detach(copyEntryBack(entry, { paste: !withShift, plainText: textAlone }))
      }
      actions={actions}
    >
      {pinned && <PinFilledIcon size={9} className="row-pin-mark" />}
      {entry.content_type === 'image' && <Thumbnail preview={entry.preview} />}
      <Label entry={entry} />
      {entry.source_app && <span className="row-source">{entry.source_app}</span>}
    </ItemRow>
  );
});
