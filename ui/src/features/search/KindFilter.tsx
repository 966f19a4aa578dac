import './search.css';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import type { EntryKind } from '../../lib/types';
import { panelActions, usePanelStore } from '../../store/panelStore';
import { ENTRY_KINDS, neighbourKind } from './kindFilter';

/**
 * All, Text, Images, Links, in the search bar while the History tab shows.
 * Reached with Tab like any control (arrows then move within it), or from
 * anywhere with Alt+Left and Alt+Right, so the hands stay on the keys while
 * searching.
 */
export function KindFilter() {
  const kind = usePanelStore((s) => s.entryKind);
  const history = usePanelStore((s) => s.activeTab === 'history');
  const buttons = useRef(new Map<EntryKind, HTMLButtonElement>());

  useEffect(() => {
    if (!history) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
      event.preventDefault();
      const current = usePanelStore.getState().entryKind;
      panelActions().setEntryKind(neighbourKind(current, event.key === 'ArrowLeft' ? -1 : 1));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [history]);

  const onGroupKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight')) return;
    event.preventDefault();
    event.stopPropagation();
    const next = neighbourKind(kind, event.key === 'ArrowLeft' ? -1 : 1);
    panelActions().setEntryKind(next);
    buttons.current.get(next)?.focus();
  };

  // It narrows the history only; the search bar holds it, so the list
  // below does not move when it comes and goes.
  if (!history) return null;
  return (
    <div className="kind-filter" role="radiogroup" aria-label="Show" onKeyDown={onGroupKey}>
      {ENTRY_KINDS.map(({ kind: k, label }) => (
        <button
          key={k}
          ref={(el) => {
            if (el) buttons.current.set(k, el);
            else buttons.current.delete(k);
          }}
          type="button"
          role="radio"
          aria-checked={k === kind}
          tabIndex={k === kind ? 0 : -1}
          className={k === kind ? 'kind-filter-option is-chosen' : 'kind-filter-option'}
          onClick={() => panelActions().setEntryKind(k)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
