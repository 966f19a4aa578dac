// The page's one door to the native core. Commands go out through the web
// view's script message handler "orvane", whose postMessage answers with a
// promise; events come in through the global function __orvaneEmit, which
// the core calls with the event name and the payload as JSON text, or, for a
// payload with a text of megabytes, through __orvaneEmitFrom with the path
// the core serves that text under on the page's own origin. Nothing else in the page touches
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
    __orvaneEmitFrom?: (event: string, fieldsJson: string, member: string, path: string, charset: string) => Promise<void>;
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

// Events reach the handlers in the order the core sent them, even while one
// is still being read.
let readsInFlight = 0;
let lastRead: Promise<void> = Promise.resolve();

window.__orvaneEmit = (event: string, payloadJson: string): void => {
  if (readsInFlight === 0) {
    dispatch(event, payloadJson);
  } else {
    lastRead = lastRead.then(() => dispatch(event, payloadJson));
  }
};

// Reads a served text. A text the core found to be ASCII is read as a
// single-byte encoding (the same characters), which gives a string of one
// byte per character where UTF-8 decoding gives two.
async function readServedText(path: string, charset: string): Promise<string> {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path} could not be read (${response.status})`);
  const ascii = charset === 'us-ascii';
  return new TextDecoder(ascii ? 'windows-1252' : 'utf-8', { fatal: !ascii }).decode(await response.arrayBuffer());
}

// A payload with one large text member kept apart: the other members as JSON
// text, and the path the text itself is served under. The core waits for
// the returned promise; a payload that could not be read is held for the
// page and delivered again.
window.__orvaneEmitFrom = (
  event: string,
  fieldsJson: string,
  member: string,
  path: string,
  charset: string,
): Promise<void> => {
  readsInFlight += 1;
  const text = readServedText(path, charset);
  text.catch(() => undefined); // its failure is the delivery's, reported below
  const delivered = lastRead
    .then(async () => {
      const payload = JSON.parse(fieldsJson) as Record<string, unknown>;
      payload[member] = await text;
      dispatchPayload(event, payload);
    })
    .finally(() => {
      readsInFlight -= 1;
    });
  // A failed read fails its own delivery, not the ones after it.
  lastRead = delivered.catch(() => undefined);
  return delivered;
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
