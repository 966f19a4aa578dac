import { useCallback, useEffect, useState } from 'react';
import { EmptyState } from '../../components/EmptyState';
import { ClipboardIcon, MagnifierIcon } from '../../components/icons';
import { resetSelection, selectedIndex, useSelectionStore } from '../../store/listSelection';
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

export const HISTORY_LOAD_LIMIT = 200;
const ESTIMATED_ROW_HEIGHT = 52;

interface HistoryViewProps {
  saveToSnippets: SaveToSnippets;
}

export function HistoryView({ saveToSnippets }: HistoryViewProps) {
  const clipboardHistory = usePanelStore((s) => s.clipboardHistory);
  const searchQuery = usePanelStore((s) => s.searchQuery);
  const entryKind = usePanelStore((s) => s.entryKind);
  const historyError = usePanelStore((s) => s.historyError);
  const storageNote = usePanelStore((s) => s.storageNote);
  const settledQuery = useDebouncedValue(searchQuery);
  const selected = useSelectionStore(selectedIndex);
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

  useEffect(() => {
    // A load overtaken by a newer one (fast typing) must not overwrite the
    // newer result when it arrives late.
    let overtaken = false;
    detach(
      getClipboardListing(settledQuery, HISTORY_LOAD_LIMIT, entryKind).then(
        async (rows) => {
          if (overtaken) return;
          keepOnlyListed(rows);
          panelActions().setClipboardHistory(rows);
          panelActions().setHistoryError(null);
          // A new result starts again at its first row.
          resetSelection();
          const readOnly = await getHistoryReadOnlyReason();
          if (readOnly !== null && !overtaken) {
            panelActions().setStorageNote(`The history is read-only: ${readOnly}. New copies are not saved.`);
          }
        },
        (failure: unknown) => {
          // Told in place of the list: an empty list would say "Copy
          // something to get started" about a history that is there.
          if (!overtaken) panelActions().setHistoryError(String(failure));
          throw failure;
        },
      ),
    );
    return () => {
      overtaken = true;
    };
  }, [settledQuery, entryKind, outsideChanges]);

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
      return entry ? <HistoryRow entry={entry} saveToSnippets={saveToSnippets} selected={index === selected} /> : null;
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
        />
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
      />
    </>
  );
}
