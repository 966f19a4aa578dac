import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { EmptyState } from '../../components/EmptyState';
import { ClipboardIcon, MagnifierIcon } from '../../components/icons';
import { listArrived, listGone, scrollRequest, selectedIndex, setListExtender, useSelectionStore } from '../../store/listSelection';
import { VirtualList } from '../../components/VirtualList';
import { useDebouncedValue } from '../../hooks/debouncedValue';
import { detach } from '../../lib/flow';
import { listen } from '../../lib/ipc';
import { panelActions, usePanelStore } from '../../store/panelStore';
import { getClipboardListing, getHistoryReadOnlyReason } from './api';
import { onCaptureStored } from './captureStorage';
import { keepOnlyListed } from './keptContent';
import { HistoryRow, type SaveToSnippets } from './HistoryRow';
import { matchesLiveFilter } from './liveFilter';
import { createPaging, HISTORY_PAGE_ROWS } from './paging';

export const HISTORY_LOAD_LIMIT = HISTORY_PAGE_ROWS;
const ESTIMATED_ROW_HEIGHT = 52;

interface HistoryViewProps {
  saveToSnippets: SaveToSnippets;
  /** The empty history's second line: how to open the panel (the shortcut in use). */
  openingHint?: ReactNode;
}

export function HistoryView({ saveToSnippets, openingHint }: HistoryViewProps) {
  const clipboardHistory = usePanelStore((s) => s.clipboardHistory);
  const searchQuery = usePanelStore((s) => s.searchQuery);
  const entryKind = usePanelStore((s) => s.entryKind);
  const historyError = usePanelStore((s) => s.historyError);
  const storageNote = usePanelStore((s) => s.storageNote);
  const settledQuery = useDebouncedValue(searchQuery);
  const selected = useSelectionStore(selectedIndex);
  const reveal = useSelectionStore(scrollRequest);
  // Bumped when the history changed behind the page's back (the command
  // line wrote to the database): the list is read again.
  const [outsideChanges, setOutsideChanges] = useState(0);

  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    detach(
      listen('history-changed', () => setOutsideChanges((n) => n + 1)).then((stop) => {
        if (stopped) stop();
        else unlisten = stop;
      }),
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, []);

  // The next pages of the same search, read as the user comes near the end.
  const paging = useMemo(
    () =>
      createPaging(
        (offset, limit) => getClipboardListing(settledQuery, limit, entryKind, offset),
        () => usePanelStore.getState().clipboardHistory,
        (rows) => {
          keepOnlyListed([...usePanelStore.getState().clipboardHistory, ...rows]);
          panelActions().setClipboardHistory([...usePanelStore.getState().clipboardHistory, ...rows]);
        },
      ),
    [settledQuery, entryKind],
  );
  const loadMore = useCallback(() => detach(paging.extend(false)), [paging]);

  useEffect(() => {
    setListExtender((all) => paging.extend(all));
    return () => setListExtender(null);
  }, [paging]);

  const listedQuery = useRef<string | null>(null);
  useEffect(() => listGone, []);

  useEffect(() => {
    // A load overtaken by a newer one (fast typing) must not overwrite the
    // newer result when it arrives late.
    let overtaken = false;
    detach(
      getClipboardListing(settledQuery, HISTORY_LOAD_LIMIT, entryKind).then(
        async (rows) => {
          if (overtaken) return;
          keepOnlyListed(rows);
          paging.restart(rows.length);
          panelActions().setClipboardHistory(rows);
          panelActions().setHistoryError(null);
          // A new search starts again at its first row; the same search read
          // again (the command line changed the history) keeps its place.
          // Keys pressed while it was on its way act on it now.
          listArrived(settledQuery, listedQuery.current !== settledQuery);
          listedQuery.current = settledQuery;
          const readOnly = await getHistoryReadOnlyReason();
          if (readOnly !== null && !overtaken) {
            panelActions().setStorageNote(`The history is read-only: ${readOnly}. New copies are not saved.`);
          }
        },
        (failure: unknown) => {
          // Told in place of the list: an empty list would say "Copy
          // something to get started" about a history that is there.
          if (!overtaken) {
            panelActions().setHistoryError(String(failure));
            listArrived(settledQuery, false);
          }
          throw failure;
        },
      ),
    );
    return () => {
      overtaken = true;
    };
  }, [settledQuery, entryKind, outsideChanges, paging]);

  // Captures are stored elsewhere whatever is shown; while this view is
  // shown it lists each one that matches the search text of that moment.
  useEffect(
    () =>
      onCaptureStored((record, capture) => {
        const { searchQuery: liveQuery, entryKind: liveKind } = usePanelStore.getState();
        if (matchesLiveFilter(capture, liveQuery, liveKind)) {
          panelActions().prependClipboardEntry(record);
        }
      }),
    [],
  );

  const renderRow = useCallback(
    (index: number) => {
      const entry = clipboardHistory[index];
      return entry ? <HistoryRow entry={entry} saveToSnippets={saveToSnippets} index={index} current={index === selected} /> : null;
    },
    [clipboardHistory, saveToSnippets, selected],
  );

  const note = storageNote !== null && (
    <p className="storage-note" role="status">
      {storageNote}
    </p>
  );
  if (historyError !== null) {
    return (
      <>
        {note}
        <div className="history-error" role="alert">
          <EmptyState icon={<ClipboardIcon size={28} />} text={`Orvane can't open its history: ${historyError}`} />
        </div>
      </>
    );
  }
  if (clipboardHistory.length === 0) {
    const searching = searchQuery !== '' || entryKind !== 'all';
    return (
      <>
        {note}
        <EmptyState
          icon={searching ? <MagnifierIcon size={28} /> : <ClipboardIcon size={28} />}
          text={searching ? 'No results found' : 'Copy something to get started'}
        >
          {!searching && openingHint}
        </EmptyState>
      </>
    );
  }
  return (
    <>
      {note}
      <VirtualList
        count={clipboardHistory.length}
        estimatedRowHeight={ESTIMATED_ROW_HEIGHT}
        edgePadding={2}
        renderRow={renderRow}
        keepInView={selected}
        revealRequest={reveal}
        onNearEnd={loadMore}
      />
    </>
  );
}
