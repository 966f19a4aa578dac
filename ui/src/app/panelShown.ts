// What the page does each time the panel is shown: the search field takes
// the focus with its text selected, so typing replaces the last search. The
// current row stays where it was (a choice has already started the page
// afresh as it hid), and where the pointer rests is not known yet: a row
// under a pointer that has not moved does not become current. The page sees
// a show as its hidden window becoming visible, and a hide as the reverse.
import { useEffect, type RefObject } from 'react';
import { forgetReadContents } from '../features/history/keptContent';
import { releaseKeys } from '../lib/keysHeld';
import { usePasteStack } from '../store/pasteStack';
import { forgetPointer } from '../store/pointerMotion';

export function onPanelShown(search: HTMLInputElement | null): void {
  forgetPointer();
  releaseKeys();
  if (!search) return;
  search.focus();
  search.select();
}

export function usePanelShown(searchRef: RefObject<HTMLInputElement | null>): void {
  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === 'visible') onPanelShown(searchRef.current);
      else {
        releaseKeys();
        // The paste stack lasts while the panel is open.
        usePasteStack.getState().clear();
        forgetReadContents();
      }
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, [searchRef]);
}
