// Stands in for the web view's message handler: the real ipc module runs on
// top of it, so events reach the page through the real __orvaneEmit.
import { act } from '@testing-library/react';
import { vi } from 'vitest';

export function installFakeChannel() {
  const postMessage = vi.fn(async (_message: { cmd: string; args: Record<string, unknown> }) => null);
  window.webkit = { messageHandlers: { orvane: { postMessage } } };
  return postMessage;
}

/** Delivers an event as the core would, then lets the page's flows settle. */
export async function emitFromCore(event: string, payload: unknown): Promise<void> {
  await act(async () => {
    window.__orvaneEmit!(event, JSON.stringify(payload));
    await settle();
  });
}

/** Lets pending promise chains (mocked database calls) run to their end. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 50; i += 1) await Promise.resolve();
}
