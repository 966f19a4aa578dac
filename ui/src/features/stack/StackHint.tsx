// The line that shows while a paste stack exists, so the stack explains
// itself: how many rows are stacked, what Enter does with them (pastes, or
// copies when "Paste after choosing" is off), and how to let them go.
import { useEffect, useState } from 'react';
import { pasteAfterChoosing } from '../../lib/pasteSetting';
import { usePasteStack } from '../../store/pasteStack';

export function stackHintText(count: number, pasting: boolean): string {
  return `${count} stacked · Enter ${pasting ? 'pastes' : 'copies'} · Esc clears`;
}

export function StackHint() {
  const count = usePasteStack((s) => s.items.length);
  const [pasting, setPasting] = useState(true);
  const stacking = count > 0;
  useEffect(() => {
    if (!stacking) return;
    let open = true;
    pasteAfterChoosing().then(
      (on) => open && setPasting(on),
      () => undefined,
    );
    return () => {
      open = false;
    };
  }, [stacking]);
  if (!stacking) return null;
  return (
    <div className="stack-hint" role="status">
      {stackHintText(count, pasting)}
    </div>
  );
}
