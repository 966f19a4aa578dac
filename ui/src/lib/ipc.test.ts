import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, listen } from './ipc';

type Post = (message: { cmd: string; args: Record<string, unknown> }) => Promise<unknown>;

function installChannel(post: Post) {
  const postMessage = vi.fn(post);
  window.webkit = { messageHandlers: { orvane: { postMessage } } };
  return postMessage;
}

afterEach(() => {
  delete window.webkit;
});

describe('invoke', () => {
  it('sends the command with its arguments and resolves with the answer', async () => {
    const post = installChannel(async () => null);
    await expect(invoke('copy_to_clipboard', { content: 'a', contentType: 'text' })).resolves.toBeNull();
    expect(post).toHaveBeenCalledWith({ cmd: 'copy_to_clipboard', args: { content: 'a', contentType: 'text' } });
  });

  it('sends an empty argument object when none is given', async () => {
    const post = installChannel(async () => null);
    await invoke('hide_window');
    expect(post).toHaveBeenCalledWith({ cmd: 'hide_window', args: {} });
  });

  it('rejects with the plain message string, not the Error the web view wraps it in', async () => {
    installChannel(async () => {
      throw new Error('Unknown content type');
    });
    await expect(invoke('copy_to_clipboard', {})).rejects.toBe('Unknown content type');
  });

  it('rejects with a message when the page runs outside the application', async () => {
    await expect(invoke('hide_window')).rejects.toMatch(/not reachable/);
  });
});

describe('events', () => {
  let post: ReturnType<typeof installChannel>;
  beforeEach(() => {
    post = installChannel(async () => null);
  });

  it('registers with the core for any target and delivers records in subscription order', async () => {
    const seen: string[] = [];
    const first = await listen<{ x: number }>('native-mouse-moved', (r) => seen.push(`first ${r.payload.x} ${r.event}`));
    const second = await listen<{ x: number }>('native-mouse-moved', (r) => seen.push(`second ${r.payload.x}`));
    await listen('clipboard-changed', () => seen.push('other event'));

    const listenCall = post.mock.calls[0]![0];
    expect(listenCall.cmd).toBe('plugin:event|listen');
    expect(listenCall.args).toMatchObject({ event: 'native-mouse-moved', target: { kind: 'Any' } });
    expect(typeof listenCall.args.handler).toBe('number');

    window.__orvaneEmit!('native-mouse-moved', '{"x":3,"y":4}');
    expect(seen).toEqual(['first 3 native-mouse-moved', 'second 3']);
    first();
    second();
  });

  it('passes the handler id in each record and unregisters by it', async () => {
    const records: number[] = [];
    const stop = await listen('native-mouse-left', (r) => records.push(r.id));
    const id = post.mock.calls.at(-1)![0].args.handler as number;

    window.__orvaneEmit!('native-mouse-left', '{}');
    stop();
    window.__orvaneEmit!('native-mouse-left', '{}');

    expect(records).toEqual([id]);
    expect(post.mock.calls.at(-1)![0]).toEqual({
      cmd: 'plugin:event|unlisten',
      args: { event: 'native-mouse-left', eventId: id },
    });
  });

  it('keeps delivering to the other handlers when one throws', async () => {
    const seen: string[] = [];
    const onUncaught = vi.fn();
    const stopA = await listen('e', () => {
      throw new Error('boom');
    });
    const stopB = await listen('e', () => seen.push('b'));
    const original = globalThis.queueMicrotask;
    globalThis.queueMicrotask = (task) => original(() => { try { task(); } catch (e) { onUncaught(e); } });
    try {
      window.__orvaneEmit!('e', '{}');
      await Promise.resolve();
    } finally {
      globalThis.queueMicrotask = original;
    }
    expect(seen).toEqual(['b']);
    expect(onUncaught).toHaveBeenCalledOnce();
    stopA();
    stopB();
  });

  it('drops the local handler when the core refuses the subscription', async () => {
    installChannel(async () => {
      throw new Error('not allowed');
    });
    const handler = vi.fn();
    await expect(listen('e', handler)).rejects.toBe('not allowed');
    window.__orvaneEmit!('e', '{}');
    expect(handler).not.toHaveBeenCalled();
  });
});

describe('sliced payloads', () => {
  beforeEach(() => {
    installChannel(async () => null);
  });

  it('joins the slices to the other members in order', async () => {
    const seen: unknown[] = [];
    const stop = await listen('clipboard-changed', (r) => seen.push(r.payload));
    window.__orvaneTextSlice!('7', 'Grüße, ');
    window.__orvaneTextSlice!('7', '日本語 ');
    expect(seen).toEqual([]);
    window.__orvaneEmitSliced!('clipboard-changed', '{"content_type":"text"}', 'content', '7', '3', 'and 🎉');
    expect(seen).toEqual([{ content_type: 'text', content: 'Grüße, 日本語 and 🎉' }]);
    window.__orvaneEmitSliced!('clipboard-changed', '{}', 'content', '8', '1', 'one slice');
    expect(seen.at(-1)).toEqual({ content: 'one slice' });
    stop();
  });

  it('refuses a payload whose slices did not all arrive, so the core keeps it', async () => {
    const handler = vi.fn();
    const stop = await listen('clipboard-changed', handler);
    window.__orvaneTextSlice!('9', 'from a delivery that failed half-way');
    expect(() => window.__orvaneEmitSliced!('clipboard-changed', '{}', 'content', '10', '2', 'end')).toThrow(
      /1 of 2 slices/,
    );
    expect(handler).not.toHaveBeenCalled();
    stop();
  });
});
