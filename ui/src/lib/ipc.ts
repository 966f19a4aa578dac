// The page's one door to the native core. Commands go out through the web
// view's script message handler "orvane", whose postMessage answers with a
// promise; events come in through the global function __orvaneEmit, which
// the core calls with the event name and the payload as JSON text, or, for a
// payload with a text of megabytes, through __orvaneTextSlice and
// __orvaneEmitSliced, that text in slices. Nothing else in the page touches
// these, so tests mock this module alone.

export interface EventRecord<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T> = (record: EventRecord<T>) => void;

interface CommandMessage {
  cmd: string;
  args: Record<string, unknown>;
}

interface ReplyingMessageHandler {
  postMessage(message: CommandMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { orvane?: ReplyingMessageHandler } };
    __orvaneEmit?: (event: string, payloadJson: string) => void;
    __orvaneTextSlice?: (id: string, slice: string) => void;
    __orvaneEmitSliced?: (
      event: string,
      fieldsJson: string,
      member: string,
      id: string,
      count: string,
      lastSlice: string,
    ) => void;
  }
}

/**
 * Sends one command and resolves with its answer. A failure rejects with the
 * core's message as a plain string: the web view wraps it in an Error on the
 * way in, and callers compare and show the message, not the wrapper.
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const channel = window.webkit?.messageHandlers?.orvane;
  if (!channel) throw 'The native core is not reachable from this page';
  try {
    return (await channel.postMessage({ cmd, args })) as T;
  } catch (failure) {
    throw failure instanceof Error ? failure.message : failure;
  }
}

interface Registration {
  event: string;
  id: number;
  handler: EventHandler<unknown>;
}

// Kept in registration order, so handlers of one event run in the order
// they subscribed.
const registrations: Registration[] = [];
let lastHandlerId = 0;

function dispatch(event: string, payloadJson: string): void {
  dispatchPayload(event, JSON.parse(payloadJson));
}

function dispatchPayload(event: string, payload: unknown): void {
  // A handler may unsubscribe (itself or another) while we walk the list.
  for (const { event: name, id, handler } of registrations.slice()) {
    if (name !== event || !registrations.some((r) => r.id === id)) continue;
    try {
      handler({ event, id, payload });
    } catch (failure) {
      // One faulty handler must not starve the others; the failure is still
      // reported as uncaught, just after the loop.
      queueMicrotask(() => {
        throw failure;
      });
    }
  }
}

window.__orvaneEmit = dispatch;

// A payload with one large text member comes in slices, one call each, in
// order: the slices are collected under the delivery's id, and the last call
// brings the other members (as JSON text) and the number of slices.
let collecting: { id: string; slices: string[] } | null = null;

window.__orvaneTextSlice = (id, slice) => {
  if (collecting?.id !== id) collecting = { id, slices: [] };
  collecting.slices.push(slice);
};

window.__orvaneEmitSliced = (event, fieldsJson, member, id, count, lastSlice) => {
  const slices = collecting?.id === id ? collecting.slices : [];
  collecting = null;
  slices.push(lastSlice);
  // Throwing tells the core the event did not arrive; it holds the event
  // for the page that replaces this one.
  if (slices.length !== Number(count)) throw new Error(`${event}: ${slices.length} of ${count} slices arrived`);
  const payload = JSON.parse(fieldsJson) as Record<string, unknown>;
  payload[member] = slices.join('');
  dispatchPayload(event, payload);
};

function unregister(id: number): void {
  const at = registrations.findIndex((r) => r.id === id);
  if (at >= 0) registrations.splice(at, 1);
}

/**
 * Subscribes to an event addressed to anyone. Resolves with the function
 * that ends the subscription once the core has recorded it.
 */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<() => void> {
  const id = ++lastHandlerId;
  registrations.push({ event, id, handler: handler as EventHandler<unknown> });
  try {
    await invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
  } catch (failure) {
    unregister(id);
    throw failure;
  }
  return () => {
    unregister(id);
    // The local handler is gone already, so nothing more is delivered
    // whatever the core answers; its record is bookkeeping only.
    invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => undefined);
  };
}
