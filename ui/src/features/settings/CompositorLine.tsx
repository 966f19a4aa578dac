// Where no desktop portal binds the shortcut (sway, river, labwc, Wayfire),
// the Shortcut row shows the line that makes the compositor itself run
// `orvane toggle`, with a button that copies it.
import { useState } from 'react';
import { detach } from '../../lib/flow';
import { copyText } from '../../lib/commands';

export function CompositorLine({ line }: { line: string }) {
  const [copied, setCopied] = useState(false);
  const copy = () => detach(copyText(line).then(() => setCopied(true)));
  return (
    <div className="compositor-line">
      <p className="settings-help">Add this line to your compositor's configuration:</p>
      <div className="settings-row">
        <code className="compositor-line-text" data-testid="compositor-line">
          {line}
        </code>
        <button type="button" className="limit-save" onClick={copy}>
          {copied ? 'Copied' : 'Copy'}
        </button>
      </div>
    </div>
  );
}
