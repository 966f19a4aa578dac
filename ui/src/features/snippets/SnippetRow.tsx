import { memo } from 'react';
import { BinIcon, PencilSheetIcon } from '../../components/icons';
import { ItemRow, RowAction } from '../../components/ItemRow';
import { copyTextBack } from '../../lib/copyBack';
import { detach } from '../../lib/flow';
import type { Snippet } from '../../lib/types';
import { panelActions } from '../../store/panelStore';
import { deleteSnippetUndoably } from './undoableDelete';

interface SnippetRowProps {
  snippet: Snippet;
  /** The row's position in the list. */
  index: number;
  /** The list's current row. */
  current?: boolean;
}

export const SnippetRow = memo(function SnippetRow({ snippet, index, current = false }: SnippetRowProps) {
  const edit = () => panelActions().setEditingSnippet(snippet);
  const remove = () => deleteSnippetUndoably(snippet);

  const actions = (
    <>
      <RowAction label="Edit snippet" className="action-btn" onClick={edit}>
        <PencilSheetIcon size={13} />
      </RowAction>
      <RowAction label="Delete snippet" className="action-btn action-btn-danger" onClick={remove}>
        <BinIcon size={13} />
      </RowAction>
    </>
  );

  return (
    <ItemRow
      item={{ type: 'snippet', snippet }}
      index={index}
      current={current}
      onActivate={(withShift) => detach(copyTextBack(snippet.content, { paste: !withShift }))}
      actions={actions}
      idle={snippet.category && <span className="badge">{snippet.category}</span>}
    >
      <span className="snippet-text">
        <span className="snippet-title">{snippet.title}</span>
        <span className="snippet-content">{snippet.content}</span>
      </span>
    </ItemRow>
  );
});
