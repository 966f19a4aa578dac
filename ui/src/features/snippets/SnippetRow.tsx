import { memo, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { BinIcon, PencilSheetIcon } from '../../components/icons';
import { copyTextBack } from '../../lib/copyBack';
import { detach } from '../../lib/flow';
import { deleteSnippet } from '../../lib/snippets';
import type { Snippet } from '../../lib/types';
import { panelActions } from '../../store/panelStore';
import { rowClass } from '../history/HistoryRow';

interface SnippetRowProps {
  snippet: Snippet;
  /** The keyboard selection rests on this row. */
  selected?: boolean;
}

// A button's click must not also activate the row; its keys travel on to
// the panel's shortcuts (the row ignores keys aimed at its buttons).
function stop(event: MouseEvent) {
  event.stopPropagation();
}

export const SnippetRow = memo(function SnippetRow({ snippet, selected = false }: SnippetRowProps) {
  const [hovered, setHovered] = useState(false);

  // With Shift the snippet is only copied, not pasted.
  const activate = (withShift: boolean) => detach(copyTextBack(snippet.content, { paste: !withShift }));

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
    setHoveredItem({ type: 'snippet', snippet });
    setHoveredItemY(event.currentTarget.getBoundingClientRect().top);
  };

  const onPointerLeave = () => {
    setHovered(false);
    panelActions().setHoveredItem(null);
  };

  const edit = (event: MouseEvent) => {
    stop(event);
    panelActions().setEditingSnippet(snippet);
  };

  const remove = (event: MouseEvent) => {
    stop(event);
    detach(
      deleteSnippet(snippet.id).then(() => {
        const { removeSnippet, setHoveredItem } = panelActions();
        removeSnippet(snippet.id);
        // As the keyboard delete does: nothing may keep acting on a snippet
        // that no longer exists.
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
      <span className="snippet-text">
        <span className="snippet-title">{snippet.title}</span>
        <span className="snippet-content">{snippet.content}</span>
      </span>
      {hovered ? (
        <span className="row-actions">
          <button type="button" className="action-btn" aria-label="Edit snippet" title="Edit snippet" onClick={edit}>
            <PencilSheetIcon size={13} />
          </button>
          <button
            type="button"
            className="action-btn action-btn-danger"
            aria-label="Delete snippet"
            title="Delete snippet"
            onClick={remove}
          >
            <BinIcon size={13} />
          </button>
        </span>
      ) : (
        snippet.category && <span className="badge">{snippet.category}</span>
      )}
    </div>
  );
});
