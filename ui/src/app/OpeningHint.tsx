// The empty history's second line: how to bring the panel up from anywhere,
// naming the shortcut in use (read when the line shows, so a shortcut just
// changed in the settings is the one named).
import { useEffect, useState } from 'react';
import { readShortcut } from '../features/settings/shortcutApi';

export function openingHintText(shortcut: string | null, registered: boolean): string {
  return shortcut !== null && registered
    ? `Press ${shortcut} to open Orvane from any application`
    : 'Open Orvane from its icon in the tray';
}

export function OpeningHint() {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    let open = true;
    readShortcut().then(
      (state) => open && setText(openingHintText(state?.shortcut ?? null, state?.registered === true)),
      () => open && setText(openingHintText(null, false)),
    );
    return () => {
      open = false;
    };
  }, []);
  if (text === null) return null;
  return <p className="empty-state-text empty-state-hint">{text}</p>;
}
