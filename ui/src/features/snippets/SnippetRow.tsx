import { memo } from 'react';
import { BinIcon, PencilSheetIcon } from '../../components/icons';
import { ItemRow, RowAction, removeRow } from '../../components/ItemRow';
import { copyTextBack } from '../../lib/copyBack';
import { detach } from '../../lib/flow';
import type { Snippet } from '../../lib/types';
import { panelActions } from '../../store/panelStore';
import { deleteSnippet } from './api';

interface SnippetRowProps {
  snippet: Snippet;
}

export const SnippetRow = memo(function SnippetRow({ snippet }: SnippetRowProps) {
  const edit = () => panelActions().setEditingSnippet(snippet);
  const remove = () => removeRow(deleteSnippet(snippet.id), () => panelActions().removeSnippet(snippet.id));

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
      onActivate={() => detach(copyTextBack(snippet.content))}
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
