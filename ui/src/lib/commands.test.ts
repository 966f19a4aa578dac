// @vitest-environment node
import { expect, it, vi } from 'vitest';
import { copyImage, copyText, hidePanel } from './commands';

const invoke = vi.fn(async () => null);
vi.mock('./ipc', () => ({ invoke: (...args: unknown[]) => invoke(...(args as [])) }));

it.each([
  ['copyText', () => copyText('hi'), 'copy_to_clipboard', { content: 'hi', contentType: 'text' }],
  ['copyImage', () => copyImage('iVBOR', 0, 0), 'copy_image_to_clipboard', { content: 'iVBOR', width: 0, height: 0 }],
  ['hidePanel', () => hidePanel(), 'hide_window', {}],
])('%s sends its command with exactly its arguments', async (_, call, cmd, args) => {
  await call();
  expect(invoke).toHaveBeenLastCalledWith(cmd, args);
});

it('passes a command failure on as the message', async () => {
  invoke.mockRejectedValueOnce('Unknown content type' as never);
  await expect(copyText('x')).rejects.toBe('Unknown content type');
});
