// Window-wide listeners of the shell: keys, presses outside the panel and
// the card, and focus loss.
import { useEffect, type RefObject } from 'react';
import { hidePanel } from '../lib/commands';
import { detach } from '../lib/flow';
import { panelActions } from '../store/panelStore';
import { handleShellKey } from './shellKeys';

/** A press that lands on neither the panel nor the card hides the panel. */
export function isOutsidePanel(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return true;
  return target.closest('.panel, .preview-card') === null;
}

export function useShellWindowEvents(searchRef: RefObject<HTMLInputElement | null>): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => handleShellKey(event, () => searchRef.current?.focus());
    const onPress = (event: MouseEvent) => {
      if (isOutsidePanel(event.target)) detach(hidePanel());
    };
    // Another application has the pointer now: nothing is hovered here.
    const onBlur = () => panelActions().setHoveredItem(null);
    window.addEventListener('keydown', onKeyDown);
    document.addEventListener('mousedown', onPress);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('mousedown', onPress);
      window.removeEventListener('blur', onBlur);
    };
  }, [searchRef]);
}
