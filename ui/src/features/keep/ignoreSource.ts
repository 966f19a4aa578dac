// "Ignore this application" for the current row: Alt+I, as the card says.
import { detach } from '../../lib/flow';
import { showToast } from '../../lib/toast';
import { ignoreApp } from './keepApi';

export function ignoreSourceApp(app: string): void {
  detach(
    ignoreApp(app).then(
      () => showToast(`Copies from ${app} are no longer kept`),
      (failure: unknown) => showToast(`Not saved: ${String(failure)}`),
    ),
  );
}
