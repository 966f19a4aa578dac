import { useCallback, useEffect } from 'react';
import { EmptyState } from '../../components/EmptyState';
import { ClipboardIcon, MagnifierIcon } from '../../components/icons';
import { VirtualList } from '../../components/VirtualList';
import { debouncedValue } from '../../hooks/debouncedValue';
import { detach } from '../../lib/flow';
import { panelActions, usePanelStore } from '../../store/panelStore';
import { getClipboardListing } from './api';
import { onCaptureStored } from './captureStorage';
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
  const settledQuery = debouncedValue(searchQuery);

  useEffect(() => {
    // A load overtaken by a newer one (fast typing) must not overwrite the
    // newer result when it arrives late.
    let overtaken = false;
    detach(
      getClipboardListing(settledQuery, HISTORY_LOAD_LIMIT).then((rows) => {
        if (!overtaken) panelActions().setClipboardHistory(rows);
      }),
    );
    return () => {
      overtaken = true;
    };
  }, [settledQuery]);

  // Captures are stored elsewhere whatever is shown; while this view is
  // shown it lists each one that matches the search text of that moment.
  useEffect(
    () =>
      onCaptureStored((record, capture) => {
        if (matchesLiveFilter(capture, usePanelStore.getState().searchQuery)) {
          panelActions().prependClipboardEntry(record);
        }
      }),
    [],
  );

  const renderRow = useCallback(
    (index: number) => {
      const entry = clipboardHistory[index];
      return entry ? <HistoryRow entry={entry} saveToSnippets={saveToSnippets} /> : null;
    },
    [clipboardHistory, saveToSnippets],
  );

  if (clipboardHistory.length === 0) {
    const searching = searchQuery !== '';
    return (
      <EmptyState
        icon={searching ? <MagnifierIcon size={28} /> : <ClipboardIcon size={28} />}
        text={searching ? 'No results found' : 'Copy something to get started'}
      />
    );
  }
  return (
    <VirtualList
      count={clipboardHistory.length}
      estimatedRowHeight={ESTIMATED_ROW_HEIGHT}
      edgePadding={2}
      renderRow={renderRow}
    />
  );
}
