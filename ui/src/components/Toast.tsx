import { useEffect, useState } from 'react';
import { setToastSlot } from '../lib/toast';
import { CheckIcon } from './icons';

export const TOAST_MS = 1500;

/**
 * A short confirmation at the bottom of the panel. Every call starts a
 * timer of its own and none cancels another: a second toast shown soon
 * after the first goes away when the first one's time is up.
 */
export function Toast() {
  const [visible, setVisible] = useState(false);
  const [text, setText] = useState('');

  useEffect(() => {
    const timers = new Set<ReturnType<typeof setTimeout>>();
    setToastSlot((next) => {
      setText(next);
      setVisible(true);
      const timer = setTimeout(() => {
        timers.delete(timer);
        setVisible(false);
      }, TOAST_MS);
      timers.add(timer);
    });
    return () => {
      setToastSlot(null);
      for (const timer of timers) clearTimeout(timer);
    };
  }, []);

  return (
    <div className={visible ? 'toast show' : 'toast'} role="status" aria-live="polite">
      <CheckIcon size={14} className="toast-check" />
      <span>{text}</span>
    </div>
  );
}
