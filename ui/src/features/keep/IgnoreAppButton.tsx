// "Ignore this application" on the card of an entry whose source is known.
import { useState } from 'react';
import { detach } from '../../lib/flow';
import { showToast } from '../../lib/toast';
import { ignoreApp } from './keepApi';

export function IgnoreAppButton({ app }: { app: string }) {
  const [busy, setBusy] = useState(false);
  const ignore = () => {
    setBusy(true);
    detach(
      ignoreApp(app).then(
        () => showToast(`Copies from ${app} are no longer kept`),
        (failure: unknown) => showToast(`Not saved: ${String(failure)}`),
      ).finally(() => setBusy(false)),
    );
  };
  return (
    <button type="button" className="limit-save ignore-app" disabled={busy} onClick={ignore}>
      Ignore this application
    </button>
  );
}
