import { useEffect, type RefObject } from 'react';
import { CrossIcon, GearIcon, MagnifierIcon } from '../components/icons';
import { KindFilter } from '../features/search/KindFilter';
import { keyHint, modKeyLabel } from '../store/platform';
import { panelActions, usePanelStore } from '../store/panelStore';

interface SearchBarProps {
  inputRef: RefObject<HTMLInputElement | null>;
}

export function SearchBar({ inputRef }: SearchBarProps) {
  const searchQuery = usePanelStore((s) => s.searchQuery);
  const showSettings = usePanelStore((s) => s.showSettings);

  useEffect(() => {
    inputRef.current?.focus();
  }, [inputRef]);

  return (
    <div className="search-bar">
      <MagnifierIcon size={14} className="search-icon" />
      <input
        ref={inputRef}
        type="text"
        name="search"
        className="search-field"
        placeholder="Search…"
        aria-label="Search clipboard history"
        autoComplete="off"
        spellCheck={false}
        value={searchQuery}
        onChange={(event) => panelActions().setSearchQuery(event.target.value)}
      />
      {searchQuery !== '' ? (
        <button type="button" className="action-btn" aria-label="Clear search" onClick={() => panelActions().setSearchQuery('')}>
          <CrossIcon size={12} />
        </button>
      ) : (
        <kbd className="kbd">{keyHint(modKeyLabel, 'F')}</kbd>
      )}
      <KindFilter />
      <span className="search-divider" aria-hidden="true" />
      <button
        type="button"
        className="action-btn settings-btn"
        aria-label="Settings"
        title={`Settings (${keyHint(modKeyLabel, ',')})`}
        onClick={() => panelActions().setShowSettings(!showSettings)}
      >
        <GearIcon size={15} />
      </button>
    </div>
  );
}
