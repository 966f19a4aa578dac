import { useEffect } from 'react';
import { detach } from '../../lib/flow';
import { copyText } from '../../lib/commands';
import { showToast } from '../../lib/toast';
import { altKeyLabel } from '../../store/platform';
import { Highlighted } from './Highlighted';
import type { MatchDetails } from './api';

/** Copies an image's text; the card's button and Alt+C. */
function copyImageText(text: string): void {
  detach(copyText(text).then(() => showToast('Copied')));
}

/**
 * Under an image in the card: the text read from it, marked where the
 * search matches, and "Copy text". The card takes no pointer on Linux (it
 * would steal the hover from the list), so Alt+C copies it too while shown.
 */
export function ImageTextSection({ details }: { details: MatchDetails | null }) {
  const text = details?.imageText ?? '';
  useEffect(() => {
    if (text === '') return;
    const onKey = (event: KeyboardEvent) => {
      if (!event.altKey || event.ctrlKey || event.metaKey) return;
      if (event.key !== 'c' && event.key !== 'C' && event.code !== 'KeyC') return;
      event.preventDefault();
      copyImageText(text);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [text]);
  if (!details || text === '') return null;
  return (
    <div className="preview-image-text">
      <p className="preview-text">
        <Highlighted text={text} marks={details.imageMarks} />
      </p>
      <button type="button" className="preview-copy-text" title={`${altKeyLabel}C`} onClick={() => copyImageText(text)}>
        Copy text
      </button>
    </div>
  );
}
