import { useCallback, useEffect, useRef } from 'react';
import { EmptyState } from '../../components/EmptyState';
import { CardsIcon, MagnifierIcon } from '../../components/icons';
import { VirtualList } from '../../components/VirtualList';
import { useDebouncedValue } from '../../hooks/debouncedValue';
import { detach } from '../../lib/flow';
import { listen } from '../../lib/ipc';
import { panelActions, usePanelStore } from '../../store/panelStore';
import { getSnippets } from './api';
import { SnippetEditor } from './SnippetEditor';
import { listArrived, listGone, scrollRequest, selectedIndex, useSelectionStore } from '../../store/listSelection';
import { SnippetRow } from './SnippetRow';

const ESTIMATED_ROW_HEIGHT = 54;

export function SnippetsView() {
  const snippets = usePanelStore((s) => s.snippets);
  const searchQuery = usePanelStore((s) => s.searchQuery);
  const showSnippetEditor = usePanelStore((s) => s.showSnippetEditor);
  const settledQuery = useDebouncedValue(searchQuery);
  const selected = useSelectionStore(selectedIndex);
  const reveal = useSelectionStore(scrollRequest);
  const lastLoad = useRef(0);
  const listedQuery = useRef<string | null>(null);

  // Only the newest load may replace the list: one overtaken by a later
  // search or a reload after a save is dropped when it arrives.
  const load = useCallback(() => {
    const ticket = ++lastLoad.current;
    detach(
      getSnippets(settledQuery).then(
        (rows) => {
          if (ticket !== lastLoad.current) return;
          panelActions().setSnippets(rows);
          // A new search starts again at its first row (a reload after a
          // save keeps its place); keys pressed while it was on its way act
          // on it now.
          listArrived(settledQuery, listedQuery.current !== settledQuery);
          listedQuery.current = settledQuery;
        },
        (failure: unknown) => {
          if (ticket === lastLoad.current) listArrived(settledQuery, false);
          throw failure;
        },
      ),
    );
  }, [settledQuery]);

  useEffect(() => {
    load();
    return () => {
      lastLoad.current += 1;
    };
  }, [load]);
  useEffect(() => listGone, []);

  // Sync writes snippets behind the page's back (another device changed
  // them) and says so with history-changed: the list is read again.
  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    detach(
      listen('history-changed', () => load()).then((stop) => {
        if (stopped) stop();
        else unlisten = stop;
      }),
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [load]);

  const renderRow = useCallback(
    (index: number) => {
      const snippet = snippets[index];
      return snippet ? <SnippetRow snippet={snippet} index={index} current={index === selected} /> : null;
    },
    [snippets, selected],
  );

  const openNew = () => panelActions().setShowSnippetEditor(true);
  const searching = searchQuery !== '';

  return (
    <div className="snippets-view">
      {showSnippetEditor && <SnippetEditor onSaved={load} />}
      <div className="snippets-list">
        {snippets.length === 0 ? (
          <EmptyState
            icon={searching ? <MagnifierIcon size={28} /> : <CardsIcon size={28} />}
            text={searching ? 'No results found' : 'Save frequently used text'}
          >
            {!searching && (
              <button type="button" className="text-btn empty-new-btn" onClick={openNew}>
                + New Snippet
              </button>
            )}
          </EmptyState>
        ) : (
          <VirtualList
            count={snippets.length}
            estimatedRowHeight={ESTIMATED_ROW_HEIGHT}
            renderRow={renderRow}
            keepInView={selected}
            revealRequest={reveal}
          />
        )}
      </div>
      {!showSnippetEditor && snippets.length > 0 && (
        <div className="snippets-footer">
          <button type="button" className="text-btn footer-new-btn" onClick={openNew}>
            <span className="footer-plus">+</span>
            New Snippet
          </button>
        </div>
      )}
    </div>
  );
}
