// Window-wide listeners of the shell: keys, presses outside the panel and
// the card, and focus loss.
import { useEffect, type RefObject } from 'react';
import { hidePanel } from '../lib/commands';
import { detach } from '../lib/flow';
import { keysHeld } from '../lib/keysHeld';
import { notePointerEvent } from '../store/pointerMotion';
import { panelActions } from '../store/panelStore';
import { usePanelShown } from './panelShown';
import { handleShellKey } from './shellKeys';

/** A press that lands on neither the panel nor the card hides the panel. */
export function isOutsidePanel(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return true;
  return target.closest('.panel, .preview-card') === null;
}

export function useShellWindowEvents(searchRef: RefObject<HTMLInputElement | null>): void {
  usePanelShown(searchRef);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => handleShellKey(event, () => searchRef.current?.focus());
    // Keys typed after a choice that pastes belong to the target window.
    const onKeyHeld = (event: KeyboardEvent) => {
      if (!keysHeld()) return;
      event.preventDefault();
      event.stopImmediatePropagation();
    };
    const onPress = (event: MouseEvent) => {
      if (isOutsidePanel(event.target)) detach(hidePanel());
    };
    // Another application has the pointer now: nothing is hovered here.
    const onBlur = () => panelActions().setHoveredItem(null);
    // Every pointer event tells where the pointer is, over a row or not.
    const onPointer = (event: MouseEvent) => void notePointerEvent(event);
    window.addEventListener('mousemove', onPointer, { capture: true });
    window.addEventListener('mouseover', onPointer, { capture: true });
    window.addEventListener('keydown', onKeyHeld, { capture: true });
    window.addEventListener('keydown', onKeyDown);
    document.addEventListener('mousedown', onPress);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('mousemove', onPointer, { capture: true });
      window.removeEventListener('mouseover', onPointer, { capture: true });
      window.removeEventListener('keydown', onKeyHeld, { capture: true });
      window.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('mousedown', onPress);
      window.removeEventListener('blur', onBlur);
    };
  }, [searchRef]);
}
