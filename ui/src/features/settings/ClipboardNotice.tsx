import { clipboardLimitationNotice } from '../../layout/windowLayout';

/** Says what the desktop keeps from Orvane, where it keeps anything (a Wayland desktop without data control). */
export function ClipboardNotice() {
  const notice = clipboardLimitationNotice();
  if (!notice) return null;
  return (
    <section className="settings-section-divided">
      <h2 className="settings-heading">Clipboard</h2>
      <p className="settings-help clipboard-notice" role="note">
        {notice}
      </p>
    </section>
  );
}
