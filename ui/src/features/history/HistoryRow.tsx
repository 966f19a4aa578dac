import { memo, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { BinIcon, BookmarkIcon, PinFilledIcon, PinOutlineIcon } from '../../components/icons';
import { copyEntryBack } from '../../lib/copyBack';
import { detach } from '../../lib/flow';
import { deleteClipboardEntry, readFullContent, toggleClipboardPin } from '../../lib/history';
import { createSnippet } from '../../lib/snippets';
import { showToast } from '../../lib/toast';
import type { ClipboardEntry } from '../../lib/types';
import { panelActions } from '../../store/panelStore';

interface HistoryRowProps {
  entry: ClipboardEntry;
  /** The keyboard selection rests on this row. */
  selected?: boolean;
}

function Thumbnail({ preview }: { preview: string | null }) {
  return (
    <span className="row-thumb">
      {preview ? <img src={`data:image/png;base64,${preview}`} alt="" draggable={false} /> : <span className="img-placeholder row-thumb-empty" />}
    </span>
  );
}

function Label({ entry }: { entry: ClipboardEntry }) {
  if (entry.content_type === 'image') {
    const sized = entry.width !== undefined && entry.height !== undefined;
    return (
      <span className="row-label">
        Image
        {sized && <span className="row-label-size">{`${entry.width}×${entry.height}`}</span>}
      </span>
    );
  }
  return <span className="row-label row-label-text">{entry.preview || entry.content}</span>;
}

// Buttons sit inside the row: their clicks must not also activate it. Their
// keys are left to travel: the row ignores keys aimed at its buttons, and the
// panel's shortcuts (Escape, Ctrl+1 ...) listen on the window, so a button
// that keeps the focus after a click must not swallow them.
export function rowClass(hovered: boolean, selected: boolean): string {
  return ['item-row', hovered && 'is-hovered', selected && 'is-selected'].filter(Boolean).join(' ');
}

function stop(event: MouseEvent) {
  event.stopPropagation();
}

export const HistoryRow = memo(function HistoryRow({ entry, selected = false }: HistoryRowProps) {
  const [hovered, setHovered] = useState(false);
  const pinned = Boolean(entry.is_pinned);

  // With Shift the entry is only copied, not pasted.
  const activate = (withShift: boolean) => detach(copyEntryBack(entry, { paste: !withShift }));

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      activate(event.shiftKey);
    }
  };

  const onPointerEnter = (event: MouseEvent<HTMLDivElement>) => {
    setHovered(true);
    const { setHoveredItem, setHoveredItemY } = panelActions();
    setHoveredItem({ type: 'clipboard', entry });
    setHoveredItemY(event.currentTarget.getBoundingClientRect().top);
  };

  const onPointerLeave = () => {
    setHovered(false);
    panelActions().setHoveredItem(null);
  };

  const togglePin = (event: MouseEvent) => {
    stop(event);
    detach(toggleClipboardPin(entry.id).then(() => panelActions().toggleEntryPin(entry.id)));
  };

  const saveToSnippets = (event: MouseEvent) => {
    stop(event);
    detach(
      readFullContent(entry)
        .then((content) => createSnippet('', content))
        .then(() => showToast('Saved to Snippets')),
    );
  };

  const remove = (event: MouseEvent) => {
    stop(event);
    detach(
      deleteClipboardEntry(entry.id).then(() => {
        const { removeClipboardEntry, setHoveredItem } = panelActions();
        removeClipboardEntry(entry.id);
        // The card and the keyboard shortcuts must not keep acting on a
        // row that no longer exists.
        setHoveredItem(null);
      }),
    );
  };

  return (
    <div
      role="button"
      tabIndex={0}
      data-hover-item="true"
      className={rowClass(hovered, selected)}
      onClick={(event) => activate(event.shiftKey)}
      onKeyDown={onKeyDown}
      onMouseEnter={onPointerEnter}
      onMouseLeave={onPointerLeave}
    >
      {pinned && <PinFilledIcon size={9} className="row-pin-mark" />}
      {entry.content_type === 'image' && <Thumbnail preview={entry.preview} />}
      <Label entry={entry} />
      {hovered && (
        <span className="row-actions">
          <button
            type="button"
            className={pinned ? 'action-btn action-btn-pinned' : 'action-btn'}
            aria-label={pinned ? 'Unpin' : 'Pin'}
            title={pinned ? 'Unpin' : 'Pin'}
            onClick={togglePin}
          >
            <PinOutlineIcon size={13} />
          </button>
          <button
            type="button"
            className="action-btn action-btn-accent"
            aria-label="Save to Snippets"
            title="Save to Snippets"
            onClick={saveToSnippets}
          >
            <BookmarkIcon size={13} />
          </button>
          <button
            type="button"
            className="action-btn action-btn-danger"
            aria-label="Delete"
            title="Delete"
            onClick={remove}
          >
            <BinIcon size={13} />
          </button>
        </span>
      )}
    </div>
  );
});
