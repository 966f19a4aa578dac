// What the page does each time the panel is shown: the first row is selected
// and the search field takes the focus with its text selected, so typing
// replaces the last search and the arrows start from the top. The page sees
// a show as its hidden window becoming visible.
import { useEffect, type RefObject } from 'react';
import { resetSelection } from '../store/listSelection';

export function onPanelShown(search: HTMLInputElement | null): void {
  resetSelection();
  if (!search) return;
  search.focus();
  search.select();
}

export function usePanelShown(searchRef: RefObject<HTMLInputElement | null>): void {
  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === 'visible') onPanelShown(searchRef.current);
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, [searchRef]);
}
