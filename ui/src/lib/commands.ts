// The native clipboard and window commands the page sends.
import { invoke } from './ipc';

export async function copyText(text: string): Promise<void> {
  await invoke<null>('copy_to_clipboard', { content: text, contentType: 'text' });
}

/** A text with other targets beside it (its HTML), or a files entry's URI list. */
export async function copyWithFormats(content: string, contentType: 'text' | 'files', formats: Record<string, string>): Promise<void> {
  await invoke<null>('copy_to_clipboard', { content, contentType, formats });
}

/** The size is required by the command but not used: 0 is fine when unknown. */
export async function copyImage(base64Png: string, width: number, height: number): Promise<void> {
  await invoke<null>('copy_image_to_clipboard', { content: base64Png, width, height });
}

export async function hidePanel(): Promise<void> {
  await invoke<null>('hide_window', {});
}

/** Hides the panel and types the paste key into the window the user came from. */
export async function pasteIntoPreviousWindow(): Promise<void> {
  await invoke<null>('paste_into_previous_window', {});
}
